// Results, resignations, draw offers and the closing of ended games.
#include "game/game_end_actions.h"

#include "datafile/activity_log.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "game/game_record.h"
#include "platform/platform.h"

namespace quorvel::game {

namespace {

StoredTime now() { return static_cast<StoredTime>(platform::os().wall_time()); }

void write_game(datafile::Store& store, GameRecord& game) { store.write(game.record_number, game); }

// An offer of the side's opponent waits for the side's answer.
bool offer_waits_for(const GameRecord& game, Side side) {
    // Red answers black's offer and black answers red's; a player's own offer never waits for
    // himself.
    return game.draw_state == (side == Side::red ? k_black_offers_draw : k_red_offers_draw);
}

} // namespace

// Adds `by` to one of the three counters, so a negative value takes a counted result back. A
// result that is neither a draw nor a win for a side changes nothing. The record is not written
// here.
void count_result(PlayerRecord& player, Side side, std::int16_t result, int by) {
    if (result == k_result_drawn)
        player.games_drawn = static_cast<std::int16_t>(player.games_drawn + by);
    else if (winner_of(result) == side)
        player.games_won = static_cast<std::int16_t>(player.games_won + by);
    else if (winner_of(result) != Side::none)
        player.games_lost = static_cast<std::int16_t>(player.games_lost + by);
}

// Does not test whether the game is still running: resign and answer_draw do so first, and a
// second call would count the result twice. Both call it with an action of their own already open.
void end_game(datafile::Store& store, GameRecord& game, PlayerRecord& ender, std::int16_t result) {
    datafile::Store::Action action(store);
    const Side side = side_of(game, ender.user_number);
    PlayerRecord opponent {};
    // When the opponent has no record, the blank one stands in: his result is counted into it and
    // then dropped, as it is not written.
    const bool opponent_found = datafile::find_player_by_number(store, player_of(game, other_side(side)), opponent);

    // Only the ender's slot is freed. The opponent's goes on naming the game until
    // close_ended_game clears it.
    for (std::uint16_t& slot : ender.slots) {
        if (slot == static_cast<std::uint16_t>(game.record_number)) {
            slot = 0;
            break;
        }
    }
    count_result(ender, side, result);
    count_result(opponent, other_side(side), result);
    store.write(ender.record_number, ender);
    if (opponent_found) store.write(opponent.record_number, opponent);

    game.result = result;
    game.ended_time = now();
    write_game(store, game);
    // Logged after the result and the end time are set, since the log is given the game itself.
    datafile::log_game_end(store, game);
}

// Either player may resign, whoever is to move.
EndOutcome resign(datafile::Store& store, GameRecord& game, PlayerRecord& resigner) {
    const Side side = side_of(game, resigner.user_number);
    if (side == Side::none) return EndOutcome::not_a_player;
    if (game.result != k_result_running) return EndOutcome::not_running;
    datafile::Store::Action action(store);
    game.ended_time = now();
    game.stamp_time = game.ended_time;
    // Goes into the log ahead of the game's end, which end_game logs.
    datafile::log_game_event(store, game, "resignation");
    // The result names the side that gave up, not the winner; count_result gets the winner from
    // winner_of.
    end_game(store, game, resigner, side == Side::red ? k_result_red_resigned : k_result_black_resigned);
    return EndOutcome::done;
}

EndOutcome offer_draw(datafile::Store& store, GameRecord& game, const PlayerRecord& offerer) {
    const Side side = side_of(game, offerer.user_number);
    if (side == Side::none) return EndOutcome::not_a_player;
    if (game.result != k_result_running) return EndOutcome::not_running;
    datafile::Store::Action action(store);
    // Only the game changes, so the offerer's record is not written. The new offer replaces
    // whatever draw_state held, an earlier refusal included.
    game.draw_state = side == Side::red ? k_red_offers_draw : k_black_offers_draw;
    write_game(store, game);
    datafile::log_game_event(store, game, "draw offered");
    return EndOutcome::done;
}

// Clears draw_state without asking who calls or what it held, so the caller must know that the
// offer may be withdrawn.
void withdraw_draw(datafile::Store& store, GameRecord& game) {
    datafile::Store::Action action(store);
    game.draw_state = k_no_draw_offer;
    write_game(store, game);
}

EndOutcome answer_draw(datafile::Store& store, GameRecord& game, PlayerRecord& answerer, bool agree) {
    const Side side = side_of(game, answerer.user_number);
    if (side == Side::none) return EndOutcome::not_a_player;
    if (game.result != k_result_running) return EndOutcome::not_running;
    // Once an offer is declined, draw_state holds a refusal instead, so a second answer ends here
    // with no_offer.
    if (!offer_waits_for(game, side)) return EndOutcome::no_offer;
    datafile::Store::Action action(store);
    if (agree) {
        game.draw_state = k_no_draw_offer;
        datafile::log_game_event(store, game, "draw accepted");
        end_game(store, game, answerer, k_result_drawn);
    } else {
        // Names the side that declined: when black offered, red's refusal is stored.
        game.draw_state = side == Side::red ? k_red_refused_draw : k_black_refused_draw;
        write_game(store, game);
        datafile::log_game_event(store, game, "draw declined");
    }
    return EndOutcome::done;
}

// For the player who did not end the game. The ender's slot was freed by end_game, so a call for
// him finds nothing and returns false.
bool close_ended_game(datafile::Store& store, GameRecord& game, PlayerRecord& player) {
    if (game.result == k_result_running) return false;
    std::uint16_t* held = nullptr;
    for (std::uint16_t& slot : player.slots)
        if (held == nullptr && slot == static_cast<std::uint16_t>(game.record_number)) held = &slot;
    if (held == nullptr) return false;
    datafile::Store::Action action(store);
    *held = 0;
    store.write(player.record_number, player);
    // Set once this player's slot no longer names the game.
    game.closed = 1;
    write_game(store, game);
    return true;
}

} // namespace quorvel::game
