// Making a move: the move judged by the rules on the stored board, appended
// to the game's chain of move records, the game record written after it; a
// move that leaves the opponent without a move ends the game. The file
// changes inside one action of the store (Store::Action); nothing is shown.
#pragma once

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::game {

enum class MoveOutcome { played, won, not_running, not_your_turn, illegal };

// The mover's move, its squares in red's orientation.
MoveOutcome make_move(datafile::Store& store, GameRecord& game, PlayerRecord& mover, const MoveEntry& move);

} // namespace quorvel::game
