// The sysop's notice at the start of a visit that a file error was logged.
#pragma once

namespace quorvel::door {

// For the sysop only, while QUORVEL.ER1 exists: the notice in the menu box
// and a wait for the space bar.
void show_file_error_notice();

} // namespace quorvel::door
