// The caller's player record and a player's statistics.
#pragma once

#include "core/records.h"

namespace quorvel::players {

// Makes and stores the first-time caller's record in caller_record and
// marks the visit as a new player's.
void create_player();

// Reads the caller's record again, as the file (or the action under way)
// holds it.
void reload_caller_record();

// The player's name, games and last day on in the message list, shown in
// the menu box; the caller adds the prompt.
void show_player_stats(const PlayerRecord& player);

} // namespace quorvel::players
