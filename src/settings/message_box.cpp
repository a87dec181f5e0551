// The settings dialogues' question boxes and number entry.
#include "settings/message_box.h"

#include <cstdlib>

#include "terminal/line_entry.h"
#include "terminal/screen.h"

namespace quorvel::settings {

// Shows a question box and reads the number typed in reply, with -1 standing for an empty entry.
void show_message(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) terminal::add_text_line(line, !line.empty());
    terminal::show_text_lines(false);
}

long read_number(int maximum, int flags) {
    std::string entry;
    terminal::edit_line(entry, maximum, flags);
    if (entry.empty()) return -1;
    // Reading stops at the first character outside the base: "1F" gives 31 in hexadecimal but 1 in
    // decimal.
    return std::strtol(entry.c_str(), nullptr, (flags & terminal::k_field_hex) ? 16 : 10);
}

} // namespace quorvel::settings
