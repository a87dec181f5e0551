// The engine beside the door's own types: a position from a 64-byte board
// in red's orientation, and a move as the MoveEntry the move history keeps.
#pragma once

#include <cstdint>

#include "game/board.h"
#include "core/records.h"
#include "engine/position.h"

namespace quorvel::engine {

// `to_move` is COLOUR_BLACK or COLOUR_RED.
Position position_of(const checkers::Board& board, std::uint8_t to_move);

// Squares as board indices in red's orientation; capture_flag set for a jump.
MoveEntry move_entry(const Move& move);

} // namespace quorvel::engine
