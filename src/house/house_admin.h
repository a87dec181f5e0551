// The sysop's changes to the house player: adding it, its name and level,
// and taking it off the board. Its running games end as its resignations
// and its challenges are withdrawn; then it is removed as a deleted player
// is (game/player_removal.h), so that each caller concerned finds the game
// gone at his next visit, the win counted. Each is one action; nothing is
// shown.
#pragma once

#include <optional>
#include <string>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::house {

enum class AdminOutcome { done, no_house, already_there, bad_name, name_taken, bad_level };

// A name is 1 to 30 printable characters, without a blank at either end.
bool is_valid_name(const std::string& name);

AdminOutcome add_house(datafile::Store& store, const std::string& name, int level);
AdminOutcome set_house(datafile::Store& store, const std::optional<std::string>& name, std::optional<int> level);

struct Removal {
    AdminOutcome outcome = AdminOutcome::no_house;
    int games_resigned = 0;
    int challenges_withdrawn = 0;
};
Removal remove_house(datafile::Store& store);

} // namespace quorvel::house
