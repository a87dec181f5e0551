// What the fields of a game and a challenge hold: the result codes, the
// draw offer, the note chains, the side to move, the answer and the colour
// choice of a challenge, and which side a player is in a game.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace quorvel::game {

// A game's result.
constexpr std::int16_t k_result_running = 0;
constexpr std::int16_t k_result_black_won = 1; // red could not move after black's move
constexpr std::int16_t k_result_red_won = 2;   // black could not move after red's move
constexpr std::int16_t k_result_red_resigned = 4;
constexpr std::int16_t k_result_black_resigned = 8;
constexpr std::int16_t k_result_drawn = 16;

// A game's draw_state.
constexpr std::int16_t k_no_draw_offer = 0;
constexpr std::int16_t k_red_offers_draw = 1;
constexpr std::int16_t k_black_offers_draw = 2;
constexpr std::int16_t k_red_refused_draw = 3;   // black not yet told
constexpr std::int16_t k_black_refused_draw = 4; // red not yet told

// A game's note_chains: messages to the opponent, and each player's
// reminders for himself.
constexpr int k_messages_from_red = 0;
constexpr int k_messages_from_black = 1;
constexpr int k_reminders_of_red = 2;
constexpr int k_reminders_of_black = 3;

// A game's to_move.
constexpr char k_black_to_move = 'B';
constexpr char k_red_to_move = 'R';

// A challenge's answer (0 while unanswered), its colour_choice (the
// challenger plays black, red, or a coin decides) and its toss_result (who
// won the toss and plays black).
constexpr std::int16_t k_accepted = 'A';
constexpr std::int16_t k_refused = 'R';
constexpr char k_challenger_black = 'a';
constexpr char k_challenger_red = 'b';
constexpr char k_coin_toss = 'c';
constexpr char k_toss_won_by_challenger = 'a';
constexpr char k_toss_won_by_challengee = 'b';

inline bool is_answered(const ChallengeRecord& challenge) {
    return challenge.answer == k_accepted || challenge.answer == k_refused;
}

// A player's slot that names a game rather than a challenge.
constexpr bool holds_game(std::uint16_t slot) { return slot != 0 && (slot & k_challenge_mark) == 0; }
constexpr std::uint16_t challenge_slot(int challenge) {
    return static_cast<std::uint16_t>(k_challenge_mark | challenge);
}

// The side a player takes in a game: none for a player of neither colour
// (an onlooker), and 0 names nobody.
enum class Side { none, red, black };
inline Side side_of(const GameRecord& game, int user_number) {
    if (user_number == 0) return Side::none;
    if (game.red_number == user_number) return Side::red;
    if (game.black_number == user_number) return Side::black;
    return Side::none;
}
inline Side other_side(Side side) {
    return side == Side::red ? Side::black : side == Side::black ? Side::red : Side::none;
}
// The user number of the side's player.
inline int player_of(const GameRecord& game, Side side) {
    return side == Side::red ? game.red_number : side == Side::black ? game.black_number : 0;
}
inline Side side_to_move(const GameRecord& game) {
    return game.to_move == k_red_to_move ? Side::red : game.to_move == k_black_to_move ? Side::black : Side::none;
}
// The side that wins by the result; none for a draw or a running game.
inline Side winner_of(std::int16_t result) {
    switch (result) {
    case k_result_black_won:
    case k_result_red_resigned: return Side::black;
    case k_result_red_won:
    case k_result_black_resigned: return Side::red;
    default: return Side::none;
    }
}
// It is the player's turn in the game.
inline bool to_move(const GameRecord& game, int user_number) {
    const Side side = side_of(game, user_number);
    return side != Side::none && side == side_to_move(game);
}

} // namespace quorvel::game
