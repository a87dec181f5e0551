// Reading a chain of move records, and replaying its moves: each move is
// judged step by step on the board turned so that the mover's men move up,
// as the move dialogue judges it.
#include "game/move_chain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "datafile/store.h"
#include "game/notation.h"
#include "game/rules.h"

namespace quorvel::game {

using namespace checkers;

namespace {

// One move of `colour` on a board in the mover's orientation; false when a
// step of it is not legal.
bool play_turned(Board& board, const MoveEntry& stored, bool turned, std::uint8_t colour) {
    // Turning is its own inverse: for black, square 21 becomes 63 - 21 = 42, and 42 becomes 21
    // again.
    auto oriented = [turned](int square) { return turned ? k_squares - 1 - square : square; };
    int current = oriented(stored.start_square);
    if (!on_board(current) || colour_of(board[current]) != colour) return false;
    // A landing of 0 ends the list. Square 0 is a light square, so no real landing is lost by
    // this.
    for (int step = 0; step < k_max_steps && stored.landing_squares[step] != 0; ++step) {
        const int to = oriented(stored.landing_squares[step]);
        if (!on_board(to)) return false;
        const StepRuling ruling = judge_step(board, current, to, step);
        if (ruling != StepRuling::step && ruling != StepRuling::jump) return false;
        const bool crowned = move_piece(board, current, to);
        // The jumped piece goes at once, so that the next jump is judged on a board without it.
        if (ruling == StepRuling::jump) board[jumped_square(current, to)] = k_empty;
        current = to;
        // A plain step or a crowning has to be the last step; a further landing after either makes
        // the whole move illegal.
        const bool more = step + 1 < k_max_steps && stored.landing_squares[step + 1] != 0;
        if (more && (ruling == StepRuling::step || crowned)) return false;
    }
    return true;
}

} // namespace

MoveChain read_move_chain(int first, std::size_t limit, const MoveRecordSource& source) {
    MoveChain chain;
    // A loop is looked for in the records read so far; a long chain keeps
    // them in a set as well.
    constexpr std::size_t k_looked_through = 16;
    std::set<int> seen;
    // While fewer than 16 records are read, a linear search does. After that the set, filled once
    // from the records, both tests and remembers n with a single insert.
    auto met_before = [&](int n) {
        if (chain.records.size() < k_looked_through)
            return std::find(chain.records.begin(), chain.records.end(), n) != chain.records.end();
        if (seen.empty()) seen.insert(chain.records.begin(), chain.records.end());
        return !seen.insert(n).second;
    };
    auto stop = [&chain](ChainBreak why, int n) {
        chain.broken = why;
        chain.at_record = n;
    };
    // Room for a game of usual length at once; a limit beyond it grows.
    constexpr std::size_t k_room = 128;
    chain.moves.reserve(std::min(limit, k_room));
    chain.records.reserve(std::min(limit, k_room) / k_moves_per_record + 1);
    // Reaching the limit leaves `broken` at none, and the link after the last wanted move is not
    // followed, so a break beyond it goes unreported. With a limit of 0 no record is read.
    for (int n = first; chain.moves.size() < limit;) {
        if (n == 0) {
            stop(ChainBreak::ended, 0);
            break;
        }
        MoveRecord block {};
        if (!source(n, block)) {
            stop(ChainBreak::not_a_move, n);
            break;
        }
        // Without this test a looping chain would be read round and round up to the limit, which
        // append_move sets to the largest size_t.
        if (met_before(n)) {
            stop(ChainBreak::loop, n);
            break;
        }
        // Entered before its count is checked, so that append_move finds a record with a count of
        // 0 at the back of `records` and can fill it.
        chain.records.push_back(n);
        if (block.entry_count < 1 || block.entry_count > k_moves_per_record) {
            stop(ChainBreak::bad_count, n);
            chain.entry_count = block.entry_count;
            break;
        }
        // The last record may be used in part: for 10 moves, 8 come from the first record and 2
        // from the second.
        for (int k = 0; k < block.entry_count && chain.moves.size() < limit; ++k) {
            if (!has_notation(block.move_entries[k])) {
                stop(ChainBreak::off_board, n);
                return chain;
            }
            chain.moves.push_back(block.move_entries[k]);
        }
        n = block.next_move_record;
    }
    return chain;
}

MoveChain read_game_moves(const GameRecord& game, const MoveRecordSource& source) {
    // A negative count would turn into a huge limit as a size_t, so it is taken as no moves.
    const std::size_t count = game.move_count > 0 ? static_cast<std::size_t>(game.move_count) : 0;
    return read_move_chain(game.first_move_record, count, source);
}

bool read_move_record(datafile::Store& store, int n, MoveRecord& record) {
    if (n <= 0) return false;
    store.read(n, record);
    return record.record_type == type_move;
}

MoveRecordSource record_source(datafile::Store& store) {
    // The source holds a reference to the store, which therefore has to outlive it.
    return [&store](int n, MoveRecord& record) { return read_move_record(store, n, record); };
}

MoveChain read_game_moves(datafile::Store& store, const GameRecord& game) {
    return read_game_moves(game, record_source(store));
}

bool play_move(const MoveEntry& move, std::uint8_t colour, Board& board) {
    const bool black = colour == COLOUR_BLACK;
    // The move is played on a turned copy and turned back only when legal, so a move that fails at
    // its third landing leaves `board` untouched.
    Board next;
    orient_for(next, board, colour);
    const bool legal = play_turned(next, move, black, colour);
    if (legal) orient_for(board, next, colour);
    return legal;
}

bool play_stored_move(const MoveEntry& move, std::size_t index, Board& board) {
    return play_move(move, index % 2 == 0 ? COLOUR_BLACK : COLOUR_RED, board);
}

Replay::Replay() {
    set_start_position(red);
    orient_for(black, red, COLOUR_BLACK);
}

Replayed replay_move(Replay& replay, const MoveEntry& move) {
    const bool black = replay.played % 2 == 0;
    Board& view = black ? replay.black : replay.red;
    Board& other = black ? replay.red : replay.black;
    const auto oriented = [black](int square) { return black ? k_squares - 1 - square : square; };
    const int start = oriented(move.start_square);
    // Kept before the move is played, as the crowning test below needs the piece as it set out. A
    // start off the board counts as empty here and is refused by play_turned.
    const std::uint8_t moving = on_board(start) ? view[start] : k_empty;
    if (!play_turned(view, move, black, black ? COLOUR_BLACK : COLOUR_RED)) {
        // play_turned works on the view itself and may have made some steps before it failed. The
        // other view has not been touched yet, so turning it restores this one, whichever colour
        // moves.
        orient_for(view, other, COLOUR_BLACK); // as it was
        return Replayed::illegal;
    }
    // Copies one square to its turned place. For black's 11-15 the view's squares 42 and 35 go to
    // red's 21 and 28. Every square the move changed must pass through here, or the two views
    // drift apart.
    const auto mirror = [&](int square) { other[k_squares - 1 - square] = view[square]; };
    mirror(start);
    int last = start;
    bool capture = false;
    for (int step = 0; step < k_max_steps && move.landing_squares[step] != 0; ++step) {
        const int to = oriented(move.landing_squares[step]);
        // Ends up describing the last step, which speaks for the whole move: a legal move is
        // either one plain step or jumps throughout.
        capture = std::abs(row_of(to) - row_of(last)) == 2;
        if (capture) mirror(jumped_square(last, to));
        mirror(to);
        last = to;
    }
    ++replay.played;
    if (!capture || kind_of(view[last]) != kind_of(moving)) return Replayed::played; // crowned: the move ends there
    // The jump offsets end with a 0.
    const int* jumps = kind_of(view[last]) == KIND_KING ? k_king_jumps : k_man_jumps;
    for (; *jumps != 0; ++jumps)
        if (is_jump(classify_step(view, last, last + *jumps, true))) return Replayed::stopped_short;
    return Replayed::played;
}

void replay_board(const Replay& replay, Board& board) { std::memcpy(board, replay.red, k_squares); }

std::size_t play_from_start(const std::vector<MoveEntry>& moves, Board& board) {
    Replay replay;
    // `played` grows only with a legal move, so it is both the index of the next move and the
    // count returned. A capture that stopped short does not end the play.
    while (replay.played < moves.size() && replay_move(replay, moves[replay.played]) != Replayed::illegal) {}
    replay_board(replay, board);
    return replay.played;
}

} // namespace quorvel::game
