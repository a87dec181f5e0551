// A visit of the built program driven by a script, as a caller on a pty
// line as COM1 would play it: wait for each prompt, then type its keys.
#pragma once

#include <string>
#include <vector>

#include "support/visit_run.h"

namespace quorvel::testing {

struct Step {
    std::string prompt; // waited for on the caller's line, after the last one
    std::string keys;   // then typed ("" only waits)
    int pause_ms = 0;   // before typing, as a caller who reads the screen
};

struct Visitor {
    int user_number;
    std::string name;
    int security;
    std::vector<Step> steps;
};

struct Outcome {
    int status = -1;           // the exit code, 128 + the signal when one ended it
    std::size_t answered = 0;  // the steps whose prompt came
    std::vector<std::string> at_prompts; // the data file as each prompt came, when asked for
};

// One visit of the program in `dir` (which holds it as "quorvel" and gets
// the door file), killed by its fault point before its `kill_at`th change
// of the file system when that is not 0. The program's files are those of
// `dir`, or of `program_directory` when it is given. A run that ends before
// its script does is no failure; one whose prompt does not come within 15
// seconds is.
Outcome play(const TempDir& dir, const Visitor& visitor, int kill_at = 0, bool keep_files = false,
             const std::string& program_directory = "");

} // namespace quorvel::testing
