// The house player: the board's own opponent, always in. It is a player
// record like any other but for its user number, -1, which no door file can
// seat (every door file reader refuses numbers below 1; the players of other
// boards take -2 and below). It never calls: it answers a challenge, a move
// and a draw offer at once, inside the caller's visit. Its playing level, 1
// to 10, is kept in the record's blink_delay, a setting of a caller's screen
// that the house, which has none, has no other use for.
#pragma once

#include <string>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::house {

constexpr int k_house_user_number = -1;
constexpr int k_lowest_level = 1;
constexpr int k_highest_level = 10;
constexpr const char* k_default_name = "The House";

constexpr bool is_house(int user_number) { return user_number == k_house_user_number; }
inline bool is_house(const PlayerRecord& player) { return is_house(player.user_number); }

// The level the record keeps, held to 1..10.
int level_of(const PlayerRecord& house);
void set_level(PlayerRecord& house, int level);

// The name as the player list shows it: the house's with its level,
// "The House (level 10)", within the list's 30 columns.
std::string listed_name(const PlayerRecord& player);

// The house player's record in the store; false when the board has none.
bool find_house(datafile::Store& store, PlayerRecord& house);

// The game is played against the house player.
bool plays_house(const GameRecord& game);

} // namespace quorvel::house
