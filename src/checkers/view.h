// The current game as the caller sees it: the view, a board turned so that
// the caller's men move up the screen (black's player sees it upside down).
#pragma once

#include "game/board.h"

namespace quorvel::checkers {

// The viewer is the caller, black when the current game's black player.
bool viewer_is_black();
// Converts a square between the view and red's orientation (either way).
int viewer_square(int square);
// Copies a stored board into a view-oriented one; the two may be the same.
void load_view(Board& target, const Board& stored);
// The view, back in red's orientation, into the current game's board.
void save_view();
// Turns the view around in place: square s takes square 63 - s.
void turn_view();

} // namespace quorvel::checkers
