// The way into the games: the games menu, the paged game table, finding a
// game by its number, examining any game, selecting one of the caller's own
// with its game menu, and the offer at log-on of the games waiting for the
// caller.
#pragma once

#include <cstdint>
#include <string>

#include "core/records.h"

namespace quorvel::checkers {

enum class GameScope { own, all };

void games_menu();

// False, after a message box, when there is no game in the scope: none in
// the game list, or none in the caller's slots.
bool has_games(GameScope scope);
void list_games(GameScope scope);
// The number-th game of the game list becomes the current game, with the
// view loaded; false when there is none (0 or less finds nothing).
bool find_game(int number);
void examine_game();
// Enters one of the caller's games; `loaded` when the current game and the
// view are set already (at log-on).
void select_game(bool loaded);
void take_turns_now();

// What the current game is to the caller.
bool caller_plays();
bool callers_turn();

// A refusal: an empty line and the centred message in the menu box, then a
// wait for the space bar.
void game_message(const std::string& message);

// Asks for a game number in the menu box, listing the games of the scope
// for "?"; the text typed, empty when nothing was.
std::string ask_game_number(GameScope scope);

} // namespace quorvel::checkers
