// The game side until the game's actions are plugged in: it keeps every
// action that reaches this board, one JSON line each in quorvel.lgt, so
// that the league's transport can be run and checked end to end. Its rules
// stand in for a game's: a game's places follow 1, 2, 3 ... (an action
// whose place was kept already is `applied` again and kept once; one past
// the next place is illegal), and the position after an action is its
// place, written as a number.
#pragma once

#include <string>
#include <vector>

#include "league/game_side.h"

namespace quorvel::league {

constexpr const char* k_action_log_name = "quorvel.lgt";

struct ActionLog {
    std::string path;
    std::vector<Action> kept;    // as the file holds them, then those of this sync
    std::size_t committed = 0;   // how many of `kept` the file holds
};

// The log of the program's directory, read whole.
ActionLog open_action_log(const std::string& directory);
// The game side over it: apply keeps the action in memory, commit appends
// them to the file.
GameSide logging_game_side(ActionLog& log);

} // namespace quorvel::league
