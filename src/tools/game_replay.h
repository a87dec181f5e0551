// A game's moves played from the start position with the door's own rules,
// black first, to the position they lead to.
#pragma once

#include <cstddef>
#include <vector>

#include "checkers/board.h"

namespace quorvel::tools {

// Plays the moves (squares in red's orientation) on `board`, which starts
// at the start position and ends in red's orientation. Returns how many
// moves were legal; play stops at the first that is not.
std::size_t play_from_start(const std::vector<MoveEntry>& moves, checkers::Board& board);

} // namespace quorvel::tools
