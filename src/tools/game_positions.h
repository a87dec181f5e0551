// Every position of a game, rebuilt from the start position by playing its
// stored moves with the door's own rules, for the web page that steps
// through them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

namespace quorvel::tools {

using Position = std::array<std::uint8_t, 64>;

struct GamePositions {
    std::vector<Position> positions;     // the start, then one after each move
    std::vector<std::vector<int>> paths; // per position: the squares of the move that led to it
    std::string fault;                   // why the replay stopped early, "" when it did not
};

// Plays the moves (squares in red's orientation, black moving first) until
// the first that the rules refuse.
GamePositions replay_positions(const std::vector<MoveEntry>& moves);

} // namespace quorvel::tools
