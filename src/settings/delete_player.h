// Deleting a player from the sysop menu: the removal itself is the game
// floor's (game/player_removal.h); the sysop cannot delete himself.
#pragma once

#include "core/records.h"

namespace quorvel::settings {

// Asks for the player by part of his name ("?" lists all players), offers
// each match with his games and challenges counted, and removes the one the
// sysop takes.
void delete_player();

} // namespace quorvel::settings
