// The seam between the league and the game: what sync hands the actions of
// other boards to. The game side applies an action to this board's games
// and challenges inside the data file's open action, and commits that
// action when sync asks; sync writes the league's state only after that
// (sync.cpp says why that order is safe).
#pragma once

#include <functional>

#include "league/action.h"

namespace quorvel::league {

enum class Applied {
    applied,          // done, or done before (its place was reached already)
    refused_illegal,  // the action cannot be made in that game
    refused_position, // made, the position differs from the packet's
};

struct GameSide {
    // Must be idempotent by the action's place: an action whose place the
    // game has already reached changes nothing and is `applied`.
    std::function<Applied(const Action&)> apply;
    // Ends the data file's action: what apply changed stands. Called once
    // in every sync, after the last apply.
    std::function<void()> commit;
};

} // namespace quorvel::league
