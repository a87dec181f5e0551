// The board's door information file, chain.txt, and the first step of every
// run: reading it and opening the data file.
#pragma once

#include <string>

#include "core/visit.h"
#include "datafile/store.h"

namespace quorvel::door {

// Fills `info` from the file; -1 when the file cannot be opened, else 0.
int read_door_file(const std::string& path, DoorInfo& info);

// Reads chain.txt into the visit, keeps argument 0 for the program's
// directory and opens the data file. An unreadable door file ends the run
// with exit code 255.
void load_visit(const std::string& program_path, const std::string& door_path,
                datafile::Access access = datafile::Access::visit);

} // namespace quorvel::door
