// Replaying a history: each move is judged step by step on the board turned
// so that the mover's men move up, as the move dialogue judges it.
#include "tools/game_replay.h"

#include <algorithm>
#include <cstdlib>

#include "checkers/rules.h"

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

bool capture_stopped_short(const Board& before, const Board& played, const MoveEntry& move, std::size_t index) {
    int last = move.landing_squares[0];
    if (!on_board(move.start_square) || !on_board(last) || std::abs(row_of(last) - row_of(move.start_square)) != 2)
        return false; // no capture
    for (int step = 1; step < k_max_steps && move.landing_squares[step] != 0; ++step) last = move.landing_squares[step];
    Board after;
    std::copy(played, played + k_squares, after);
    if (kind_of(after[last]) != kind_of(before[move.start_square])) return false; // crowned: the move ends there
    const bool black = index % 2 == 0;
    if (black) {
        std::reverse(after, after + k_squares);
        last = k_squares - 1 - last;
    }
    const int* jumps = kind_of(after[last]) == KIND_KING ? k_king_jumps : k_man_jumps;
    for (; *jumps != 0; ++jumps)
        if (classify_step(after, last, last + *jumps, true) > 0) return true;
    return false;
}

} // namespace quorvel::tools
