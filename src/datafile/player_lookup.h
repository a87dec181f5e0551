// Finding players' records by user number, for code that needs a name or a
// record and asks the caller nothing. The player list is walked once at
// most while the store has the file open: a walk stops at the player asked
// for, the next goes on from there, and a player met on the way is read by
// his record number (Store::players_seen).
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::datafile {

// True when the player list holds the number: the first player record of
// it, copied into `found`. 0 names nobody (a damaged record may hold it).
bool find_player_by_number(Store& store, int user_number, PlayerRecord& found);

// The names of the players with the numbers, in their order: those of
// `known` (the caller's record, when it is one) from it, the others' from
// the player list. "" for a number nobody has; 0 names nobody.
std::vector<std::string> player_names(Store& store, const std::vector<int>& user_numbers, const PlayerRecord& known);

} // namespace quorvel::datafile
