// Squares, piece bytes and the direction tables of the checkers rules.
// A board is 64 bytes, square = row * 8 + column, row 0 at the top of the
// screen. A piece byte is a colour bit plus a kind; 0 is an empty square.
#pragma once

#include <cstdint>

#include "core/records.h" // MoveEntry: one whole move

namespace quorvel::checkers {

constexpr int k_squares = 64;
using Board = std::uint8_t[k_squares];

constexpr std::uint8_t COLOUR_BLACK = 0x40;
constexpr std::uint8_t COLOUR_RED = 0x80;
constexpr std::uint8_t k_colour_bits = 0xC0;
constexpr std::uint8_t KIND_MAN = 1;
constexpr std::uint8_t KIND_KING = 2;
constexpr std::uint8_t k_kind_bits = 0x3F;

constexpr std::uint8_t k_empty = 0x00;
constexpr std::uint8_t k_black_man = COLOUR_BLACK | KIND_MAN;
constexpr std::uint8_t k_black_king = COLOUR_BLACK | KIND_KING;
constexpr std::uint8_t k_red_man = COLOUR_RED | KIND_MAN;
constexpr std::uint8_t k_red_king = COLOUR_RED | KIND_KING;

// The byte as the rules and the display take it: one of the four pieces, or
// 0 for an empty square and for any byte that is none of the five values.
constexpr std::uint8_t piece_of(std::uint8_t byte) {
    switch (byte) {
    case k_black_man:
    case k_black_king:
    case k_red_man:
    case k_red_king:
        return byte;
    default:
        return k_empty;
    }
}
constexpr std::uint8_t colour_of(std::uint8_t byte) { return piece_of(byte) & k_colour_bits; }
constexpr std::uint8_t kind_of(std::uint8_t byte) { return piece_of(byte) & k_kind_bits; }
constexpr std::uint8_t other_colour(std::uint8_t colour) { return colour == COLOUR_BLACK ? COLOUR_RED : COLOUR_BLACK; }

constexpr int row_of(int square) { return square / 8; }
constexpr int column_of(int square) { return square % 8; }
constexpr bool on_board(int square) { return square >= 0 && square < k_squares; }

// Squares are named by a file letter A..H (column 0..7) and a rank digit
// 1..8 (row 7..0), always in the viewer's orientation.
constexpr int square_named(char letter, char digit) { return ('8' - digit) * 8 + (letter - 'A'); }
constexpr char file_letter(int square) { return static_cast<char>('A' + column_of(square)); }
constexpr char rank_digit(int square) { return static_cast<char>('8' - row_of(square)); }

// The square a jump passes over.
constexpr int jumped_square(int from, int to) { return (from + to) / 2; }

constexpr int k_max_steps = 12; // landing squares of one move

// Offsets tried from a piece of the mover's colour, each table ended by 0.
// In the view the mover's men move up, toward row 0.
constexpr int k_man_moves[] = {-7, -9, -14, -18, 0};
constexpr int k_king_moves[] = {-7, -9, -14, -18, 7, 9, 14, 18, 0};
constexpr int k_man_jumps[] = {-14, -18, 0};
constexpr int k_king_jumps[] = {-14, -18, 14, 18, 0};

} // namespace quorvel::checkers
