// Removing a player from the file. The player's record is released; his
// challenges are withdrawn from the other players' slots and released; his
// games are taken out of his opponents' slots and closed with no end time,
// so that the next new game recycles them. Nobody's won, lost and drawn
// counts change. The file changes inside one action of the store.
#pragma once

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::game {

// Removes the player whose record `player` holds: his challenges, his
// games, every game of his left in the game list, then his record. The
// buffer is the player's own copy; his slots are cleared in it as they are
// dealt with.
void remove_player(datafile::Store& store, PlayerRecord& player);

} // namespace quorvel::game
