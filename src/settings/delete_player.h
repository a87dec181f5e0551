// Deleting a player from the sysop menu. The player's record is released;
// his challenges are withdrawn from the other players' slots and released;
// his games are taken out of his opponents' slots and closed with no end
// time, so that the next new game recycles them. Nobody's won, lost and
// drawn counts change, and the sysop cannot delete himself.
#pragma once

#include "core/records.h"

namespace quorvel::settings {

// Asks for the player by part of his name ("?" lists all players), offers
// each match with his games and challenges counted, and removes the one the
// sysop takes.
void delete_player();

// Removes the player whose record `player` holds: his challenges, his
// games, every game of his left in the game list, then his record. The
// buffer is the player's own copy; his slots are cleared in it as they are
// dealt with.
void remove_player(PlayerRecord& player);

} // namespace quorvel::settings
