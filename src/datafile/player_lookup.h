// Finding a player's record by user number, for code that needs a name or a
// record and asks the caller nothing.
#pragma once

#include "core/records.h"

namespace quorvel::datafile {

// Walks the player list into the visit's lookup_record; true when the
// player with the number was found (copied into `found`).
bool find_player_by_number(int user_number, PlayerRecord& found);

} // namespace quorvel::datafile
