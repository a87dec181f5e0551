// Finding players' records by user number, for code that needs a name or a
// record and asks the caller nothing.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"

namespace quorvel::datafile {

// Walks the player list into the visit's lookup_record; true when the
// player with the number was found (copied into `found`). 0 names nobody
// (a damaged record may hold it).
bool find_player_by_number(int user_number, PlayerRecord& found);

// The names of the players with the numbers, in their order: the caller's
// from the caller's record, the others' from one walk of the player list
// for all of them. "" for a number nobody has; 0 names nobody.
std::vector<std::string> player_names(const std::vector<int>& user_numbers);

} // namespace quorvel::datafile
