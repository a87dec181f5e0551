// The static value of a quiet position for the side to move, in hundredths
// of a man: material, men's advance, the back row, kings' place and
// freedom, and in the ending trades for the side ahead and kings that close
// in on the other side's pieces.
#pragma once

#include "engine/position.h"

namespace quorvel::engine {

constexpr int k_man_value = 100;
constexpr int k_king_value = 160;

int evaluate(const Position& position);

} // namespace quorvel::engine
