// The positions of a game, one move at a time through the sysop's tools'
// replay.
#include "tools/game_positions.h"

#include <algorithm>

#include "core/format.h"
#include "game/move_chain.h"
#include "game/rules.h"

namespace quorvel::tools {

// Positions and paths grow in step, so one index serves both: entry k + 1 belongs to moves[k].
// After a fault, both keep what was played before it.
GamePositions replay_positions(const std::vector<MoveEntry>& moves) {
    GamePositions game;
    checkers::Board board;
    checkers::set_start_position(board);
    Position position;
    std::copy(board, board + checkers::k_squares, position.begin());
    game.positions.push_back(position);
    // The start position has no move behind it; its empty path keeps the two lists aligned.
    game.paths.emplace_back();
    for (std::size_t k = 0; k < moves.size(); ++k) {
        if (!game::play_stored_move(moves[k], k, board)) {
            game.fault = format("Move %zu breaks the rules, so the moves from it on cannot be shown.", k + 1);
            break;
        }
        std::copy(board, board + checkers::k_squares, position.begin());
        game.positions.push_back(position);
        std::vector<int> path = {moves[k].start_square};
        for (std::uint8_t square : moves[k].landing_squares) {
            // Zero ends the landing squares: start 17 with landings 26, 0 gives the path 17, 26.
            if (square == 0) break;
            path.push_back(square);
        }
        game.paths.push_back(path);
    }
    return game;
}

} // namespace quorvel::tools
