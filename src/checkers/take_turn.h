// The move dialogue of one turn: the squares typed one by one, each step
// judged and shown, the confirmation, and the move made.
#pragma once

#include "core/records.h"

namespace quorvel::checkers {

// The whole dialogue, from "Move from : " to the end of the game; every
// way back other than Y leaves the board, the panels and the game record
// as they were, and nothing is written before Y.
void take_turn();
// A square typed as a letter and a digit in either order; -1 when Enter or
// Q cancelled.
int read_square();
// Judges step `step_index` of the move in `entry` and carries it out on the
// view and the screen; false when it was refused, the message shown and the
// board untouched.
bool make_step(int to, MoveEntry& entry, int step_index);
} // namespace quorvel::checkers
