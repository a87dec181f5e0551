// Replay of the current game's move history: the position rebuilt from the
// start, the last moves played on the board again with their flashes.
#pragma once

#include "core/records.h"

namespace quorvel::checkers {

// Count 0 asks how many of the last moves to replay and pauses before each;
// a positive count replays that many last moves on a freshly drawn board,
// pausing before each unless it is 1.
void replay(int count);
// Plays one move, its squares already in the viewer's orientation, on the
// view; with `show` the screen follows with flashes.
void apply_move(const MoveEntry& entry, bool show);

} // namespace quorvel::checkers
