// Small test positions written as square names with a piece letter:
// "D4r E5B" puts a red man on D4 and a black king on E5 (r R b B). '?' is a
// byte with the black bit but no kind (0x43) and '!' one with both colour
// bits (0xC1): bytes a damaged file could hold.
#pragma once

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "game/board.h"

namespace quorvel::testing {

inline int square(const char* name) { return checkers::square_named(name[0], name[1]); }

inline std::uint8_t piece_letter(char letter) {
    switch (letter) {
    case 'b': return checkers::k_black_man;
    case 'B': return checkers::k_black_king;
    case 'r': return checkers::k_red_man;
    case 'R': return checkers::k_red_king;
    case '?': return 0x43;
    case '!': return 0xC1;
    }
    throw std::invalid_argument(std::string("no piece letter ") + letter);
}

inline void set_position(checkers::Board& board, const char* pieces) {
    std::memset(board, 0, checkers::k_squares);
    std::istringstream in(pieces);
    std::string token;
    while (in >> token) board[square(token.c_str())] = piece_letter(token.at(2));
}

} // namespace quorvel::testing
