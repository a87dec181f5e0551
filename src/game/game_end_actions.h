// The actions that end a game or lead to its end: the result with both
// players' statistics, resigning, the draw offer and its answer, and the
// closing of an ended game once its other player has seen the end. Each
// changes the store's file inside one action, is given the game and the
// player who acts (as the caller holds them, updated and written here), and
// returns what happened; none shows anything.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "datafile/store.h"
#include "game/game_record.h"

namespace quorvel::game {

// Counts the result in the player's figures as the side's: `by` 1, or -1
// to take it back.
void count_result(PlayerRecord& player, Side side, std::int16_t result, int by = 1);

// Ends the game with the result code, `ender` (one of its players) being the
// one who ends it: the winner counts a win and the loser a loss, or both a
// draw; the ender's slot for it is freed (the other player's is at his next
// visit, close_ended_game); the game takes the result and the time. An
// opponent who has no record any more is passed over.
void end_game(datafile::Store& store, GameRecord& game, PlayerRecord& ender, std::int16_t result);

enum class EndOutcome { done, not_running, not_a_player, no_offer };

EndOutcome resign(datafile::Store& store, GameRecord& game, PlayerRecord& resigner);

// The player offers a draw; it waits in the game for the opponent's answer.
EndOutcome offer_draw(datafile::Store& store, GameRecord& game, const PlayerRecord& offerer);
// Takes back whatever the draw state holds: an offer, or a refusal the
// offerer has now been told of.
void withdraw_draw(datafile::Store& store, GameRecord& game);
// The answer to the opponent's pending offer: agreed, the game ends drawn;
// declined, the refusal waits for the offerer.
EndOutcome answer_draw(datafile::Store& store, GameRecord& game, PlayerRecord& answerer, bool agree);

// The other player has seen the end of the game: it leaves his slot, and
// both players having seen it, it may expire. False when it is still running
// or not in his slots.
bool close_ended_game(datafile::Store& store, GameRecord& game, PlayerRecord& player);

} // namespace quorvel::game
