// A position of the engine: three masks over the dark squares, the side to
// move and the position's hash. A move is the start square, the landing
// squares in order, the pieces it takes and whether it crowns; play()
// makes one on a copy.
#pragma once

#include <array>
#include <cstdint>

#include "engine/squares.h"

namespace quorvel::engine {

enum class Side : std::uint8_t { black, red }; // black moves first
constexpr Side other(Side side) { return side == Side::black ? Side::red : Side::black; }

struct Move {
    std::int8_t from = k_no_square;
    std::int8_t to = k_no_square; // the last landing square
    std::uint8_t landings = 0;
    bool crowned = false;
    Mask captured = 0;
    std::array<std::int8_t, k_max_landings> path {}; // landing squares in order
};

constexpr bool same_move(const Move& a, const Move& b) {
    return a.from == b.from && a.landings == b.landings && a.captured == b.captured && a.path == b.path;
}

struct Position {
    Mask black = 0;
    Mask red = 0;
    Mask kings = 0;
    Side to_move = Side::black;
    std::uint64_t hash = 0; // of everything above; set by rehash() and play()

    Mask pieces(Side side) const { return side == Side::black ? black : red; }
    Mask occupied() const { return black | red; }
};

// The hash of the pieces and the side to move, from scratch.
std::uint64_t position_hash(const Position& position);
inline void rehash(Position& position) { position.hash = position_hash(position); }

// Black men on 1..12, red men on 21..32, black to move.
Position start_position();

// The position after the side to move has made the move.
Position play(const Position& position, const Move& move);

} // namespace quorvel::engine
