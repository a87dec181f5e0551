// The house player's turn in a game and its answer to a challenge.
#include "house/house_turn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/door_info.h"
#include "datafile/slots.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/move_action.h"
#include "game/move_chain.h"
#include "game/rules.h"
#include "house/house_player.h"
#include "house/reply.h"

namespace quorvel::house {

namespace {

constexpr int k_quiet_moves_for_draw = 80; // 40 moves each

game::Side house_side(const GameRecord& game) { return game::side_of(game, k_house_user_number); }

std::uint8_t colour_of(game::Side side) {
    return side == game::Side::red ? checkers::COLOUR_RED : checkers::COLOUR_BLACK;
}

std::int16_t offer_of(game::Side side) {
    return side == game::Side::red ? game::k_red_offers_draw : game::k_black_offers_draw;
}

// The refusal the other side gave to the side's offer.
std::int16_t refusal_of_offer_by(game::Side side) {
    return side == game::Side::red ? game::k_black_refused_draw : game::k_red_refused_draw;
}

bool running(const GameRecord& game) { return game.result == game::k_result_running; }

bool offer_waits_for_house(const GameRecord& game) {
    return running(game) && game.draw_state == offer_of(game::other_side(house_side(game)));
}

// Reproducible within a game: the same game and move give the same reply.
std::uint64_t seed_of(const GameRecord& game) {
    return (static_cast<std::uint64_t>(game.record_number) << 16) | static_cast<std::uint16_t>(game.move_count);
}

// The position judged without the level's randomness, the side to move
// searching.
Reply judge(const GameRecord& game, const std::vector<MoveEntry>& history, const PlayerRecord& house) {
    return judge_position(game.board, colour_of(game::side_to_move(game)), history, level_of(house));
}

// The caller offered a draw: agreed when the position is level or worse for
// the house, whoever is to move.
bool agrees_to_draw(datafile::Store& store, const GameRecord& game, const PlayerRecord& house) {
    const Reply reply = judge(game, game::read_game_moves(store, game).moves, house);
    const bool house_moves = game::side_to_move(game) == house_side(game);
    const int house_score = house_moves ? reply.score : -reply.score;
    return reply.level || house_score < 0;
}

// While the house acts, the activity log names it, on the node of the visit
// it acts in.
class ActingAsHouse {
public:
    ActingAsHouse(datafile::Store& store, const PlayerRecord& house) : store_(store), saved_(store.worker.door) {
        if (saved_ != nullptr) who_ = *saved_;
        who_.user_number = k_house_user_number;
        const int length = static_cast<int>(strnlen(house.name, sizeof house.name));
        std::snprintf(who_.user_name, sizeof who_.user_name, "%.*s", length, house.name);
        store.worker.door = &who_;
    }
    ~ActingAsHouse() { store_.worker.door = saved_; }
    ActingAsHouse(const ActingAsHouse&) = delete;
    ActingAsHouse& operator=(const ActingAsHouse&) = delete;

private:
    datafile::Store& store_;
    const DoorInfo* saved_;
    DoorInfo who_;
};

} // namespace

int quiet_moves(const std::vector<MoveEntry>& history) {
    checkers::Board board;
    checkers::set_start_position(board);
    int quiet = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const MoveEntry& move = history[i];
        const bool man = checkers::on_board(move.start_square) &&
                         checkers::kind_of(board[move.start_square]) == checkers::KIND_MAN;
        quiet = man || move.capture_flag ? 0 : quiet + 1;
        if (!game::play_stored_move(move, i, board)) break;
    }
    return quiet;
}

bool thinks(const GameRecord& game) {
    if (!plays_house(game) || !running(game)) return false;
    return game::side_to_move(game) == house_side(game) || offer_waits_for_house(game);
}

Acts play(datafile::Store& store, GameRecord& game) {
    Acts acts;
    PlayerRecord house;
    if (!plays_house(game) || !find_house(store, house)) return acts;
    const ActingAsHouse acting(store, house);
    const game::Side side = house_side(game);
    if (!running(game)) {
        acts.closed = game::close_ended_game(store, game, house);
        return acts;
    }
    if (thinks(game)) prepare_tables(store);
    if (offer_waits_for_house(game)) {
        acts.answered_draw = true;
        acts.agreed_draw = agrees_to_draw(store, game, house);
        game::answer_draw(store, game, house, acts.agreed_draw);
        return acts;
    }
    if (game::side_to_move(game) != side) return acts;
    // Moving on is the house's answer to a refusal of its offer.
    if (game.draw_state == refusal_of_offer_by(side)) game::withdraw_draw(store, game);
    const std::vector<MoveEntry> history = game::read_game_moves(store, game).moves;
    const Reply reply =
        choose_reply(game.board, colour_of(side), history, level_of(house), seed_of(game));
    if (!reply.has_move) return acts; // a blocked side has lost already: make_move ended the game
    if (reply.lost) {
        acts.resigned = game::resign(store, game, house) == game::EndOutcome::done;
        return acts;
    }
    const game::MoveOutcome outcome = game::make_move(store, game, house, reply.move);
    acts.moved = outcome == game::MoveOutcome::played || outcome == game::MoveOutcome::won;
    if (outcome != game::MoveOutcome::played || game.draw_state != game::k_no_draw_offer) return acts;
    std::vector<MoveEntry> after = history;
    after.push_back(reply.move);
    const int quiet = quiet_moves(after);
    if (quiet >= k_quiet_moves_for_draw && quiet % k_quiet_moves_for_draw < 2 && judge(game, after, house).level)
        acts.offered_draw = game::offer_draw(store, game, house) == game::EndOutcome::done;
    return acts;
}

game::Answered accept_challenge(datafile::Store& store, int challenge) {
    PlayerRecord house;
    if (!find_house(store, house)) return {};
    const ActingAsHouse acting(store, house);
    const game::Answered answered = game::answer_challenge(store, house, challenge, true);
    if (answered.outcome != game::AnswerOutcome::accepted) return answered;
    GameRecord game;
    datafile::read_game(store, answered.game, game);
    play(store, game);
    return answered;
}

} // namespace quorvel::house
