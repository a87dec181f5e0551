// The players menu, the paged player table, who is shown in it, and the
// question to a first-time caller whether to stay on the list.
#pragma once

#include "core/records.h"

namespace quorvel::players {

void players_menu();

// Mode 0 shows the caller's own row, mode 1 every listed player.
constexpr int k_own_row = 0;
constexpr int k_all_players = 1;
void list_players(int mode);

// The sysop sees everyone; others do not see a player who refuses
// challenges and holds no game or challenge.
bool player_is_listed(const PlayerRecord& player);

// At the normal end of a first visit: stay on the player list?
void offer_to_stay_listed();

} // namespace quorvel::players
