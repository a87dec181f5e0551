// A data file where Ann (user 1, black) has a game against the house
// player at level 1, at its start, and her visit that moves in it and sees
// the house's reply.
#pragma once

#include <string>

#include "support/scripted_visit.h"

namespace quorvel::testing {

constexpr int k_ann = 1;

std::string house_game_file();

// c3-d4, confirmed; then the game menu after the reply, and quit.
extern const Visitor k_move_against_house;

} // namespace quorvel::testing
