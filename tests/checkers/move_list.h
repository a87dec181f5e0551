// Moves written as square names in red's orientation, "C3-D4" or
// "E3-C5-E7" for a capture of two, turned into stored MoveEntries and
// played on a red-oriented board to build a game's position.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "checkers/board.h"
#include "checkers/position.h"

namespace quorvel::testing {

inline MoveEntry move_entry(const std::string& move) {
    MoveEntry entry {};
    std::istringstream in(move);
    std::string name;
    std::getline(in, name, '-');
    entry.start_square = static_cast<std::uint8_t>(square(name.c_str()));
    int from = entry.start_square;
    for (int i = 0; std::getline(in, name, '-'); ++i) {
        const int to = square(name.c_str());
        entry.landing_squares[i] = static_cast<std::uint8_t>(to);
        if (to - from > 9 || from - to > 9) entry.capture_flag = 1;
        from = to;
    }
    return entry;
}

// Jumped pieces are taken, a man reaching an end row is crowned.
inline void play(checkers::Board& board, const MoveEntry& entry) {
    int from = entry.start_square;
    for (std::uint8_t to : entry.landing_squares) {
        if (to == 0) break;
        board[to] = board[from];
        board[from] = 0;
        if (to < 8 || to > 55) board[to] = static_cast<std::uint8_t>((board[to] & 0xC0) | checkers::KIND_KING);
        if (to - from > 9 || from - to > 9) board[(from + to) / 2] = 0;
        from = to;
    }
}

} // namespace quorvel::testing
