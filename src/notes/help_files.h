// The sysop's bulletin and the help files: plain text shown page by page in
// a 76-column box.
#pragma once

#include <string>

namespace quorvel::notes {

constexpr const char* k_bulletin_file = "QUORVEL.MSG";

// When a file is shown: at the caller's request, its pages ending with
// "Spacebar to continue   Q to quit"; or the bulletin at the start of a
// visit, with Space only.
enum class Shown { on_request, at_start };

// Pages the file; a file that cannot be opened shows nothing.
void show_file(Shown when, const std::string& name);

// Whether there is a bulletin and whether it is new to the caller: as new
// as the caller's previous call, or newer.
enum class Bulletin { none, new_one, old_one };
// The first answer holds for the rest of the run.
Bulletin bulletin_status();

void help_menu();

} // namespace quorvel::notes
