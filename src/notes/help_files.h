// The sysop's bulletin and the help files: plain text shown page by page in
// a 76-column box.
#pragma once

#include <string>

namespace quorvel::notes {

constexpr const char* k_bulletin_file = "QUORVEL.MSG";

// Modes of show_file.
constexpr int k_on_request = 0; // pages end with "Spacebar to continue   Q to quit"
constexpr int k_at_start = 1;   // the bulletin at the start of a visit: Space only

// Pages the file; a file that cannot be opened shows nothing.
void show_file(int mode, const std::string& name);

// Answers of bulletin_status.
constexpr int k_no_bulletin = 0;
constexpr int k_new_bulletin = 1; // as new as the caller's previous call, or newer
constexpr int k_old_bulletin = 2;
// Whether there is a bulletin and whether it is new to the caller; the first
// answer holds for the rest of the run.
int bulletin_status();

void help_menu();

} // namespace quorvel::notes
