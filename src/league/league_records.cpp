// Players of other boards, positions, and the taking back of an end or a
// move, on the open data file.
#include "league/league_records.h"

#include <algorithm>
#include <cstring>

#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/notation.h"
#include "game/rules.h"
#include "platform/platform.h"

namespace quorvel::league {

// Works on the player, game and move records of the open data file. A position is written as text
// from a board, either the one stored in the game or one replayed from the start. The two undo
// functions change the caller's game record as well as the stored one, each inside a store action.
// undo_last_move calls undo_end first when the game stands as won, since the players' figures are
// taken back by the result still in the record.
bool player_record(datafile::Store& store, int user_number, PlayerRecord& player) {
    return datafile::find_player_by_number(store, user_number, player);
}

void add_remote_player(datafile::Store& store, int user_number, const std::string& id) {
    PlayerRecord record {};
    record.record_type = type_player;
    record.last_on = static_cast<StoredTime>(platform::os().wall_time());
    std::memcpy(record.piece_chars, "OoXx", 5);
    std::memcpy(record.team_identifiers, "    ", 5);
    record.option_bits = k_show_captured;
    record.user_number = static_cast<std::int16_t>(user_number);
    record.blink_delay = 15;
    // The record starts zeroed and its last byte is left alone, so the name stays terminated even
    // when a long id is cut.
    std::memcpy(record.name, id.data(), std::min(id.size(), sizeof record.name - 1));
    set_filler(record, type_player);
    store.add(record);
}

namespace {

std::string board_text(const checkers::Board& board, char to_move) {
    std::string text {to_move, ':'};
    for (int number = 1; number <= 32; ++number) {
        switch (board[checkers::board_square(number)]) {
        case checkers::k_black_man: text += 'b'; break;
        case checkers::k_black_king: text += 'B'; break;
        case checkers::k_red_man: text += 'r'; break;
        case checkers::k_red_king: text += 'R'; break;
        default: text += '.'; break;
        }
    }
    return text;
}

} // namespace

std::string position_text(const GameRecord& game) { return board_text(game.board, game.to_move); }

std::string start_position_text() {
    checkers::Board board;
    checkers::set_start_position(board);
    return board_text(board, game::k_black_to_move);
}

std::vector<std::string> positions_after_moves(datafile::Store& store, const GameRecord& game) {
    const game::MoveChain chain = game::read_game_moves(store, game);
    std::vector<std::string> positions;
    checkers::Board board;
    checkers::set_start_position(board);
    for (std::size_t i = 0; i < chain.moves.size(); ++i) {
        // Stops at the first move that cannot be played, so the result may be shorter than the
        // chain.
        if (!game::play_stored_move(chain.moves[i], i, board)) break;
        // Black moves first: after the move at index 0 red is to move, after index 1 black.
        positions.push_back(board_text(board, i % 2 == 0 ? game::k_red_to_move : game::k_black_to_move));
    }
    return positions;
}

void undo_end(datafile::Store& store, GameRecord& game) {
    datafile::Store::Action action(store);
    for (const game::Side side : {game::Side::red, game::Side::black}) {
        PlayerRecord player {};
        if (!player_record(store, game::player_of(game, side), player)) continue;
        // The -1 counts the result out again, which needs game.result as the end left it; it is
        // cleared only after both players are done.
        game::count_result(player, side, game.result, -1);
        // A game already in a slot is not entered twice; with no free slot the figures are still
        // taken back.
        if (std::find(std::begin(player.slots), std::end(player.slots), game.record_number) == std::end(player.slots) &&
            datafile::find_free_slot(player) >= 0)
            player.slots[datafile::find_free_slot(player)] = static_cast<std::uint16_t>(game.record_number);
        store.write(player.record_number, player);
    }
    game.result = game::k_result_running;
    game.ended_time = 0;
    game.closed = 0;
    store.write(game.record_number, game);
}

void undo_last_move(datafile::Store& store, GameRecord& game) {
    const game::MoveChain chain = game::read_game_moves(store, game);
    if (chain.moves.empty() || chain.records.empty()) return;
    datafile::Store::Action action(store);
    // Black makes the odd moves: with 7 stored, black made the last, 6 are replayed below and
    // black is to move again.
    const game::Side mover = chain.moves.size() % 2 == 1 ? game::Side::black : game::Side::red;
    if (game.result == game::k_result_black_won || game.result == game::k_result_red_won)
        undo_end(store, game);
    MoveRecord last {};
    store.read(chain.records.back(), last);
    --last.entry_count;
    // A record that still holds moves is written back. An emptied one is freed, and the link to
    // it, in the record before or in the game itself, is cleared so that the chain does not lead
    // to a freed record.
    if (last.entry_count > 0) {
        store.write(last.record_number, last);
    } else {
        store.free(last.record_number);
        if (chain.records.size() > 1) {
            MoveRecord before {};
            store.read(chain.records[chain.records.size() - 2], before);
            before.next_move_record = 0;
            store.write(before.record_number, before);
        } else {
            game.first_move_record = 0;
        }
    }
    std::vector<MoveEntry> kept(chain.moves.begin(), chain.moves.end() - 1);
    // The board is rebuilt from the moves kept, as reversing the last one would need its captured
    // pieces and any crowning back.
    game::play_from_start(kept, game.board);
    game.to_move = mover == game::Side::black ? game::k_black_to_move : game::k_red_to_move;
    --game.move_count;
    store.write(game.record_number, game);
}

} // namespace quorvel::league
