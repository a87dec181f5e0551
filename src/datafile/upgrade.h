// Bringing a data file written by an older release up to the current
// format, and renumbering the games whenever the header asks for it.
#pragma once

#include "datafile/store.h"

namespace quorvel::datafile {

// For a file of another version, or one whose header asks for it: runs the
// steps the header's file_version calls for, renumbers the games, and writes
// the header with the current version last, so that an upgrade cut short
// runs again in full. Any other file is left as it is.
void upgrade_data_file(Store& store);

// The steps that repair also takes: every type list rebuilt from the record
// types in ascending record order (a record of no list type is left out),
// and the games numbered by their position in the game list. The header
// is changed in memory only; the caller writes it.
void rebuild_lists(Store& store);
void renumber_games(Store& store);

} // namespace quorvel::datafile
