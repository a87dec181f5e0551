// Endgame tables of every position of up to four pieces, men or kings, and
// of five kings (four against one, three against two), built by retrograde
// analysis from the door's own rules the first time they are asked for
// (about a second and a half; 17 MB), or read from the file that keeps them. Each entry is the number of plies to
// the end of the game with best play, and who wins.
#pragma once

#include <cstdint>
#include <string>

#include "engine/position.h"

namespace quorvel::engine {

struct EndgameValue {
    enum class Kind : std::uint8_t { not_in_table, draw, win, loss }; // for the side to move
    Kind kind = Kind::not_in_table;
    int plies = 0; // to the end of the game, for a win or a loss
};

// Builds the tables on the first call (from any thread); later calls are free.
void prepare_endgame_tables();
// The same, the tables kept from one process to the next in the file at
// `path` (a regular file, a link not followed): read from it when it holds
// them whole, in this program's format, checksum right; else built and the
// file written whole in their place. A file that cannot be read or written
// costs only the time of the build.
void prepare_endgame_tables(const std::string& path);

// The value for the side to move, when the position is in the tables.
EndgameValue probe_endgame(const Position& position);

} // namespace quorvel::engine
