// The program's entry: the command line, the start of a visit in its fixed
// order, and its normal end.
#pragma once

namespace quorvel::door {

// Runs the whole program for one caller; ends the process with its exit code.
[[noreturn]] void run_program(int argc, const char* const* argv);

} // namespace quorvel::door
