// What a packet carries for the game: one action of one game (or
// challenge), which the league moves from the board where it was made to
// the board it is for and never looks into.
#pragma once

#include <cstdint>
#include <string>

#include "league/boards.h"

namespace quorvel::league {

// The longest texts an action may hold: a packet stays well under 4 KiB.
constexpr std::size_t k_game_id_limit = 32;
constexpr std::size_t k_action_limit = 2048;
constexpr std::size_t k_position_limit = 256;

struct Action {
    Board origin;        // the board whose player made it
    Board destination;   // the board whose player it is for
    std::string game;    // the game's or the challenge's id, the same on both boards
    std::int64_t place = 0; // its place in the game: 1, 2, 3 ... with no gap
    std::string text;    // its kind and arguments, as the game side writes them
    std::string position; // the game's position after it, to cross-check
    bool operator==(const Action&) const = default;
};

// "" when the game id, text and position can travel (UTF-8 text without
// control characters, within the limits, a place from 1), else why not.
std::string action_fault(const Action& action);

} // namespace quorvel::league
