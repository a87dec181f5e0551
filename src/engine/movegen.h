// Legal moves by the door's rules: a capture is forced, but a multiple jump
// may stop after any jump, so every jump sequence and each of its beginnings
// is a move of its own; a man that reaches the far row is crowned and its
// move ends there; kings step and jump one square in all four directions;
// a move lands at most twelve times. Jumped pieces leave the board at once.
#pragma once

#include <vector>

#include "engine/position.h"

namespace quorvel::engine {

// Whether the side to move can jump.
bool has_capture(const Position& position);

// Appends the legal moves of the side to move (only jumps when there is
// one); returns how many it appended.
int generate_moves(const Position& position, std::vector<Move>& moves);

std::vector<Move> legal_moves(const Position& position);

// Positions reached after `depth` plies, counting every move.
std::uint64_t perft(const Position& position, int depth);

} // namespace quorvel::engine
