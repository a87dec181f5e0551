// Replaying a history: each move is judged step by step on the board turned
// so that the mover's men move up, as the move dialogue judges it.
#include "tools/game_replay.h"

#include <algorithm>

#include "game/rules.h"

namespace quorvel::tools {

namespace {

using namespace checkers;

// One move of `colour` on a board in the mover's orientation; false when a
// step of it is not legal.
bool play_move(Board& board, const MoveEntry& stored, bool turned, std::uint8_t colour) {
    auto oriented = [turned](int square) { return turned ? k_squares - 1 - square : square; };
    int current = oriented(stored.start_square);
    if (!on_board(current) || colour_of(board[current]) != colour) return false;
    for (int step = 0; step < k_max_steps && stored.landing_squares[step] != 0; ++step) {
        const int to = oriented(stored.landing_squares[step]);
        if (!on_board(to)) return false;
        const StepRuling ruling = judge_step(board, current, to, step);
        if (ruling != StepRuling::step && ruling != StepRuling::jump) return false;
        const bool crowned = move_piece(board, current, to);
        if (ruling == StepRuling::jump) board[jumped_square(current, to)] = k_empty;
        current = to;
        const bool more = step + 1 < k_max_steps && stored.landing_squares[step + 1] != 0;
        if (more && (ruling == StepRuling::step || crowned)) return false;
    }
    return true;
}

} // namespace

std::size_t play_from_start(const std::vector<MoveEntry>& moves, Board& board) {
    set_start_position(board);
    std::size_t played = 0;
    while (played < moves.size() && play_stored_move(moves[played], played, board)) ++played;
    return played;
}

bool play_stored_move(const MoveEntry& move, std::size_t index, Board& board) {
    const bool black = index % 2 == 0;
    Board next;
    std::copy(board, board + k_squares, next);
    if (black) std::reverse(next, next + k_squares);
    const bool legal = play_move(next, move, black, black ? COLOUR_BLACK : COLOUR_RED);
    if (black) std::reverse(next, next + k_squares);
    if (legal) std::copy(next, next + k_squares, board);
    return legal;
}

} // namespace quorvel::tools
