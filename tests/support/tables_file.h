// The file of endgame tables as the program writes it, for tests and
// benchmarks that lay out a data directory where it is found already.
#pragma once

#include <string>

#include "support/visit_run.h"

namespace quorvel::testing {

// Its bytes, made once in this process by the engine (which must not have
// made its tables without the file before).
const std::string& tables_file_bytes();

// Puts it into `dir` under its name.
void add_tables_file(const TempDir& dir);

} // namespace quorvel::testing
