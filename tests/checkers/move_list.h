// Moves written as square names in red's orientation, "C3-D4" or
// "E3-C5-E7" for a capture of two, turned into stored MoveEntries and
// played on a red-oriented board to build a game's position.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "checkers/position.h"
#include "game/board.h"

namespace quorvel::testing {

// A short game between red and black, in red's orientation, black moving
// first: after sixteen moves black's men are down to four and red has two
// kings; the last four take black's last pieces, and red wins.
inline const std::vector<std::string> k_short_game = {
    "H6-G5", "G3-F4", "D6-E5",    "F4-D6", "E7-C5", "C3-B4", "F8-E7", "B4-D6-F8", "D8-E7", "F8-H6-F4",
    "H8-G7", "E3-D4", "B6-C5", "D4-B6-D8", "F6-G5", "F4-H6-F8-D6", "B8-C7", "D8-B6", "A7-C5", "D6-B4"};
constexpr std::size_t k_short_game_sixteen = 16;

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
