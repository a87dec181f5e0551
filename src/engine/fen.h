// Positions as the value of a PDN FEN tag for the 8 x 8 game: the side to
// move, then each side's squares, "K" before a king's:
// "B:W21,22,...,32:B1,2,...,12" is the start. PDN's Black is black, who
// moves first from squares 1 to 12; PDN's White is red.
#pragma once

#include <string>

#include "engine/position.h"

namespace quorvel::engine {

// False, with the reason, for text that is no position of the game.
bool parse_fen(const std::string& text, Position& position, std::string& error);

} // namespace quorvel::engine
