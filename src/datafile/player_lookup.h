// Finding players' records by user number, for code that needs a name or a
// record and asks the caller nothing.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::datafile {

// Walks the player list; true when the player with the number was found
// (copied into `found`). 0 names nobody (a damaged record may hold it).
bool find_player_by_number(Store& store, int user_number, PlayerRecord& found);

// The names of the players with the numbers, in their order: those of
// `known` (the caller's record, when it is one) from it, the others' from
// one walk of the player list for all of them. "" for a number nobody has;
// 0 names nobody.
std::vector<std::string> player_names(Store& store, const std::vector<int>& user_numbers, const PlayerRecord& known);

} // namespace quorvel::datafile
