// Endgame tables of every position of up to four pieces, men or kings, and
// of five kings (four against one, three against two), built by retrograde
// analysis from the door's own rules the first time they are asked for
// (about a second and a half; 17 MB). Each entry is the number of plies to
// the end of the game with best play, and who wins.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace quorvel::engine {

struct EndgameValue {
    enum class Kind : std::uint8_t { not_in_table, draw, win, loss }; // for the side to move
    Kind kind = Kind::not_in_table;
    int plies = 0; // to the end of the game, for a win or a loss
};

// Builds the tables on the first call (from any thread); later calls are free.
void prepare_endgame_tables();

// The value for the side to move, when the position is in the tables.
EndgameValue probe_endgame(const Position& position);

} // namespace quorvel::engine
