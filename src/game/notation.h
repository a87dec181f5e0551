// Moves in the numeric notation of the 8 x 8 game: the 32 dark squares
// numbered 1 to 32 from black's side, 1 to 4 on black's back row and 29 to
// 32 on red's. A step is written "11-15", a capture "22x15" with every
// landing square of a multiple jump after an "x" of its own: "22x15x8".
// Squares are board indices in red's orientation, as the game record and its
// move history keep them, so black's back row is row 0.
#pragma once

#include <cstddef>
#include <string>

#include "core/records.h"

namespace quorvel::checkers {

// 1..32 for a dark square, 0 for a light square or one off the board.
int square_number(int square);
// The board index of a square number 1..32; -1 for any other number.
int board_square(int number);

// Whether every square of the move is a dark square of the board and it
// lands at least once: what a move needs to have a text.
bool has_notation(const MoveEntry& entry);
// The move as text; "" when a square of it is not a dark square of the
// board (a damaged record). A move is a capture when it says so or when a
// step of it spans two rows.
std::string move_notation(const MoveEntry& entry);
// The same text written into `text` (the tools write one for every move of
// the file); its length, 0 for "".
constexpr std::size_t k_longest_notation = 2 + 3 * sizeof MoveEntry::landing_squares;
std::size_t write_move_notation(const MoveEntry& entry, char (&text)[k_longest_notation]);

// The text back into a move; false when it is not a move in this notation.
bool parse_move(const std::string& text, MoveEntry& entry);

} // namespace quorvel::checkers
