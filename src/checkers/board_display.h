// The board on the caller's screen: the view drawn in the viewer's
// orientation with the viewer's own piece characters, single cells redrawn
// and flashed as pieces move, and the panels of captured pieces.
#pragma once

#include <cstdint>
#include <string>

#include "game/board.h"

namespace quorvel::checkers {

// Screen row and column (1-based) of a view square's 5-character cell.
constexpr int cell_row(int square) { return 5 + 2 * row_of(square); }
constexpr int cell_column(int square) { return 16 + 6 * column_of(square); }

// The whole game screen: row 1, the players' names on rows 2 and 22 (the
// viewer's side at the bottom), the labelled board and the panels.
void draw_board();
// The board of a game being entered or examined and, once the game is
// over, its result line; the prompt rows are left clear below it.
void show_board_and_result();

// A player's name as the game screens show it: empty for a player whose
// record is gone. The players of the board drawn last are known without a
// lookup.
std::string player_name(int user_number);

// The cell text of a view square: five blanks, or a blank, the left
// identifier, the piece character, the right identifier and a blank.
std::string square_text(int square);
void draw_square(int square);
// Draws the cell blinking for the caller's blink delay; with `redraw` it is
// then drawn steady again.
void flash_square(int square, bool redraw);
// Redraws the captured-pieces panels: 0 for both, or one colour's.
void draw_captured(std::uint8_t which);
// The checkers of a colour on the view, a king counting two.
int material(std::uint8_t colour);
// Puts a saved board back into the view, redrawing only the cells that
// differ.
void redraw_changed(const Board& saved);

} // namespace quorvel::checkers
