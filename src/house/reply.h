// The house player's choice of a move: the one place that asks the engine.
// The engine searches the stored board; what it says is read as the house's
// rules for draws and resignation need it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "datafile/store.h"
#include "game/board.h"

namespace quorvel::house {

struct Reply {
    bool has_move = false;
    MoveEntry move {};  // squares in red's orientation, as make_move takes them
    int score = 0;      // for the side to move, in hundredths of a man
    bool lost = false;  // the search proves that the side to move loses
    bool level = false; // the score is within a fifth of a man of 0
};

// The file in the data directory that keeps the engine's endgame tables
// from one process to the next. Written at the first reply that finds none
// (or a damaged one); deleting it costs the next reply the time of a build.
constexpr const char* k_tables_file_name = "QUORVEL.EGT";
// Readies the tables for the searches below, through that file in the
// store's directory.
void prepare_tables(const datafile::Store& store);

// The reply on the stored board (red's orientation) for `colour`, the side
// to move, after the game's moves `history` (for the positions it must not go
// round to), at `level` 1..10, its randomness drawn from `seed`.
Reply choose_reply(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>& history,
                   int level, std::uint64_t seed);
// The same search without the level's randomness: the best move and its
// score, as the house judges a position for a draw.
Reply judge_position(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>& history,
                     int level);

// A search bounded by depth or nodes instead of the level's time, so that a
// test's games repeat; 0 for both gives the level's own limits back.
struct FixedLimits {
    int depth = 0;
    std::int64_t nodes = 0;
};
void fix_limits(const FixedLimits& limits);

} // namespace quorvel::house
