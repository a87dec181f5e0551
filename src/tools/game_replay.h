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

// Plays move `index` of a game (0 the first; black makes the even ones) on
// `board`, in red's orientation; false, the board left as it was, when a
// step of it is not legal.
bool play_stored_move(const MoveEntry& move, std::size_t index, checkers::Board& board);

// Whether move `index`, played from `before` to `after` (red's
// orientation; play_stored_move made `after`), is a capture that ended
// where its piece, not crowned on the way, could jump on. The door lets a
// multiple jump stop after any jump; the 8 x 8 game's rules elsewhere
// require it to go on.
bool capture_stopped_short(const checkers::Board& before, const checkers::Board& after, const MoveEntry& move,
                           std::size_t index);

} // namespace quorvel::tools
