// The view of the current game in the viewer's orientation.
#include "checkers/view.h"

#include <algorithm>

#include "game/game_record.h"
#include "game/rules.h"
#include "session/visit.h"

namespace quorvel::checkers {

// Turns boards and square numbers between red's stored orientation and the caller's; whoever is
// not the game's black player gets red's.
bool viewer_is_black() { return game::side_of(visit.current_game, visit.door.user_number) == game::Side::black; }

int viewer_square(int square) { return viewer_is_black() ? k_squares - 1 - square : square; }

void load_view(Board& target, const Board& stored) {
    orient_for(target, stored, viewer_is_black() ? COLOUR_BLACK : COLOUR_RED);
}

// Turning twice gives the board back, so load_view serves in this direction too.
void save_view() { load_view(visit.current_game.board, visit.view); }

void turn_view() { std::reverse(visit.view, visit.view + k_squares); }

} // namespace quorvel::checkers
