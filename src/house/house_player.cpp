// The house player's record: its level, its listed name, finding it.
#include "house/house_player.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "datafile/player_lookup.h"

namespace quorvel::house {

namespace {

// Keeps the level in the record's blink_delay, clamped both when written and when read, so that a
// stored 0 counts as level 1 and a stored 25 as level 10.
constexpr std::size_t k_listed_width = 30;

} // namespace

int level_of(const PlayerRecord& house) { return std::clamp<int>(house.blink_delay, k_lowest_level, k_highest_level); }

void set_level(PlayerRecord& house, int level) {
    house.blink_delay = static_cast<std::int16_t>(std::clamp(level, k_lowest_level, k_highest_level));
}

std::string listed_name(const PlayerRecord& player) {
    std::string name(player.name, strnlen(player.name, sizeof player.name));
    if (!is_house(player)) return name;
    const std::string level = format(" (level %d)", level_of(player));
    // The name is cut, not the level: " (level 10)" takes 11 columns and leaves 19 for the name.
    // The clamped level keeps the subtraction from wrapping.
    return name.substr(0, k_listed_width - level.size()) + level;
}

bool find_house(datafile::Store& store, PlayerRecord& house) {
    return datafile::find_player_by_number(store, k_house_user_number, house);
}

bool plays_house(const GameRecord& game) {
    return is_house(game.red_number) || is_house(game.black_number);
}

} // namespace quorvel::house
