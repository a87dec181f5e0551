// The board's door information file (chain.txt, door32.sys or door.sys) and
// the first step of every run: reading it and opening the data file.
#pragma once

#include <cstdint>
#include <string>

#include "core/visit.h"
#include "datafile/store.h"

namespace quorvel::door {

constexpr int k_door_read = 0;
constexpr int k_door_unreadable = -1;
constexpr int k_no_user_number = -2; // missing, 0, negative or above the largest
constexpr int k_no_user_name = -3;   // the name (and the alias, where the file has one) blank
constexpr std::int64_t k_max_user_number = 32767;

// Fills `info` from the file, whose kind its name tells. With door32.sys and
// door.sys the caller is the sysop from QUORVEL_SYSOP_LEVEL (default 255)
// up; with chain.txt at 255.
int read_door_file(const std::string& path, DoorInfo& info);

// Reads the door file into the visit, keeps argument 0 for the program's
// directory and opens the data file. An unreadable door file ends the run
// with exit code 255, and so does one without a valid user number or a
// name or, for a visit, one that names a line this process does not hold;
// nothing is opened then. The log-on notices end with 0 and print nothing
// for a file without a user number or a name.
void load_visit(const std::string& program_path, const std::string& door_path,
                datafile::Access access = datafile::Access::visit);

} // namespace quorvel::door
