// The players menu, the paged player table, who is shown in it, and the
// question to a first-time caller whether to stay on the list.
#pragma once

#include "core/records.h"

namespace quorvel::players {

void players_menu();

// The caller's own row, or every listed player.
enum class PlayerList { own_row, all };
void list_players(PlayerList which);

// The sysop sees everyone; others do not see a player who refuses
// challenges and holds no game or challenge.
bool player_is_listed(const PlayerRecord& player);

// At the normal end of a first visit: stay on the player list?
void offer_to_stay_listed();

} // namespace quorvel::players
