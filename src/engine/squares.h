// The 32 dark squares as bits of a 32-bit mask. Square s (0..31) is the
// numeric notation's square s + 1: row s / 4 from black's back row (row 0)
// to red's (row 7); rows 0, 2, 4, 6 use the odd columns. Black's men move
// toward row 7, red's toward row 0; every table here is computed at compile
// time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace quorvel::engine {

using Mask = std::uint32_t;

constexpr int k_dark_squares = 32;
constexpr int k_no_square = -1;
constexpr int k_max_landings = 12; // landing squares of one move

constexpr Mask bit(int square) { return Mask {1} << square; }
constexpr int square_row(int square) { return square / 4; }
constexpr int square_column(int square) { return square % 4 * 2 + (square_row(square) % 2 == 0 ? 1 : 0); }
constexpr int square_at(int row, int column) {
    if (row < 0 || row > 7 || column < 0 || column > 7 || (row + column) % 2 == 0) return k_no_square;
    return row * 4 + column / 2;
}

// Up is toward row 0, red's way; down toward row 7, black's way.
enum Direction { up_left, up_right, down_left, down_right };
constexpr int k_directions = 4;
constexpr int k_row_step[k_directions] = {-1, -1, 1, 1};
constexpr int k_column_step[k_directions] = {-1, 1, -1, 1};

using SquareTable = std::array<std::array<std::int8_t, k_directions>, k_dark_squares>;

// The square `distance` steps away in each direction, k_no_square off the board.
constexpr SquareTable squares_away(int distance) {
    SquareTable table {};
    for (int s = 0; s < k_dark_squares; ++s)
        for (int d = 0; d < k_directions; ++d)
            table[s][d] = static_cast<std::int8_t>(
                square_at(square_row(s) + distance * k_row_step[d], square_column(s) + distance * k_column_step[d]));
    return table;
}
inline constexpr SquareTable k_neighbour = squares_away(1);
inline constexpr SquareTable k_landing = squares_away(2);

constexpr Mask k_black_crown_row = 0xF0000000u; // squares 29..32
constexpr Mask k_red_crown_row = 0x0000000Fu;   // squares 1..4

// Walks the set bits of a mask, lowest first.
constexpr int lowest_square(Mask mask) { return std::countr_zero(mask); }
constexpr int count(Mask mask) { return std::popcount(mask); }

} // namespace quorvel::engine
