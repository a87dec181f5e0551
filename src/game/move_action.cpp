// Making a move: judged on the stored board, stored history first and game
// record last, and the end of the game when the opponent is blocked.
#include "game/move_action.h"

#include <algorithm>
#include <cstdlib>

#include "core/format.h"
#include "datafile/activity_log.h"
#include "datafile/store.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/notation.h"
#include "game/rules.h"
#include "platform/platform.h"

namespace quorvel::game {

namespace {

StoredTime now() { return static_cast<StoredTime>(platform::os().wall_time()); }

int add_move_record(datafile::Store& store) {
    MoveRecord fresh {};
    fresh.record_type = type_move;
    return store.add(fresh);
}

// Appends the move to the game's chain of move records, after the last move
// record the chain reaches: a link to a record of another kind (a damaged
// file) counts as its end, and a first link of that kind starts the history
// afresh.
void append_move(datafile::Store& store, GameRecord& game, const MoveEntry& move) {
    const MoveChain chain = read_move_chain(game.first_move_record, static_cast<std::size_t>(-1), record_source(store));
    MoveRecord last {};
    if (chain.broken == ChainBreak::loop) {
        store.read(chain.at_record, last);
        store.file_error(chain.at_record, "Record points to itself", &last);
    }
    int n = 0;
    if (chain.records.empty()) {
        n = add_move_record(store);
        game.first_move_record = static_cast<std::int16_t>(n);
    } else {
        n = chain.records.back();
    }
    store.read(n, last);
    if (last.entry_count < 0 || last.entry_count >= k_moves_per_record) {
        const int fresh = add_move_record(store);
        // Adding a record can have changed the previous tail of the list of
        // all move records, which may be this one.
        store.read(n, last);
        last.next_move_record = static_cast<std::int16_t>(fresh);
        store.write(n, last);
        n = fresh;
        store.read(n, last);
    }
    last.move_entries[last.entry_count] = move;
    ++last.entry_count;
    store.write(n, last);
}

} // namespace

MoveOutcome make_move(datafile::Store& store, GameRecord& game, PlayerRecord& mover, const MoveEntry& move) {
    if (game.result != k_result_running) return MoveOutcome::not_running;
    const Side side = side_of(game, mover.user_number);
    if (side == Side::none || side != side_to_move(game)) return MoveOutcome::not_your_turn;
    const std::uint8_t colour = side == Side::red ? checkers::COLOUR_RED : checkers::COLOUR_BLACK;
    checkers::Board board;
    std::copy(game.board, game.board + checkers::k_squares, board);
    if (move.landing_squares[0] == 0 || !play_move(move, colour, board)) return MoveOutcome::illegal;

    MoveEntry stored = move;
    stored.capture_flag = 0;
    for (int from = move.start_square, step = 0; step < checkers::k_max_steps && move.landing_squares[step] != 0;
         from = move.landing_squares[step++])
        if (std::abs(checkers::row_of(from) - checkers::row_of(move.landing_squares[step])) == 2)
            stored.capture_flag = 1;

    datafile::Store::Action action(store);
    std::copy(board, board + checkers::k_squares, game.board);
    game.to_move = side == Side::red ? k_black_to_move : k_red_to_move;
    ++game.move_count;
    append_move(store, game, stored);
    game.stamp_time = now();
    store.write(game.record_number, game);
    datafile::log_game_event(store, game,
                             format("move %d: %s", game.move_count, checkers::move_notation(stored).c_str()));

    const std::int16_t result = checkers::result_after_move(game.board, colour);
    if (result == k_result_running) return MoveOutcome::played;
    end_game(store, game, mover, result);
    return MoveOutcome::won;
}

} // namespace quorvel::game
