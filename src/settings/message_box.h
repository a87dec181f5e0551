// The settings dialogues' question boxes: lines shown in the menu box over
// the current screen, every non-empty line centred.
#pragma once

#include <initializer_list>
#include <string>

namespace quorvel::settings {

void show_message(std::initializer_list<std::string> lines);

// A number typed into the menu box's bottom border (edit_line), or -1 when
// the entry was left empty or ended with Q.
long read_number(int maximum, int flags);

} // namespace quorvel::settings
