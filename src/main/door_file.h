// The board's door information file (chain.txt, door32.sys or door.sys) and
// the first step of every run: reading it and opening the data file.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/store.h"
#include "session/visit.h"

namespace quorvel::door {

// What reading a door file found. A user number is missing, 0, negative or
// above the largest; a name (and the alias, where the file has one) blank.
enum class DoorFile { read, unreadable, no_user_number, no_user_name };
constexpr std::int64_t k_max_user_number = 32767;

// Fills `info` from the file, whose kind its name tells. With door32.sys and
// door.sys the caller is the sysop from QUORVEL_SYSOP_LEVEL (default 255)
// up; with chain.txt at 255.
DoorFile read_door_file(const std::string& path, DoorInfo& info);

// Reads the door file into the visit, keeps argument 0 for the program's
// directory and opens the visit's data file. An unreadable door file ends
// the run with exit code 255, and so does one without a valid user number
// or a name or, for a visit, one that names a line this process does not
// hold; nothing is opened then. For the log-on notices, false when they have
// nothing to tell: a file without a user number or a name, or a data file
// they cannot read now.
bool load_visit(const std::string& program_path, const std::string& door_path,
                datafile::Access access = datafile::Access::visit);

// Opens the visit's store on the data file of the program's directory,
// naming the caller in its logs (Store::open tells what the access waits
// for); false when the log-on notices cannot read it now.
bool open_visit_store(datafile::Access access = datafile::Access::visit);

} // namespace quorvel::door
