// The search: iterative deepening alpha-beta (principal variation search)
// over the transposition table, the TT move, killers and history first;
// jumps are followed to the end (a position with a jump is never taken at
// its static value), and the endgame tables end the search where they know
// the position. Limits: depth, nodes and time, whichever comes first; a
// search bounded by depth or nodes alone repeats exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/position.h"

namespace quorvel::engine {

// 0 for no limit of that kind.
struct SearchLimits {
    int depth = 0;
    std::int64_t nodes = 0;
    std::int64_t movetime_ms = 0;
};

struct SearchResult {
    bool has_move = false; // false: the side to move has no legal move
    Move move;
    int score = 0; // of the move chosen, for the side to move, in hundredths of a man
    int depth = 0; // of the last search completed
    std::int64_t nodes = 0;
    std::int64_t ms = 0;
};

// A won game scores k_win_score less the plies to its end.
constexpr int k_win_score = 10000;
constexpr int k_max_ply = 128;
constexpr int k_max_depth = 64;

// The search has found that the side to move loses against any defence.
constexpr bool proves_loss(const SearchResult& result) { return result.score <= -k_win_score + k_max_ply; }
constexpr bool proves_win(const SearchResult& result) { return result.score >= k_win_score - k_max_ply; }
// Scores within this of 0 are a level game.
constexpr int k_level_margin = 20;
constexpr bool is_level(const SearchResult& result) {
    return result.score <= k_level_margin && result.score >= -k_level_margin;
}

// Playing strength 1..10: 10 searches for the whole second; lower levels
// search shallower and pick at random (from the seed and the position)
// among the moves that score within a margin of the best.
constexpr int k_top_level = 10;
SearchLimits level_limits(int level);
int level_margin(int level);

// The first search of a process builds the endgame tables before its clock
// starts (prepare_endgame_tables() does it beforehand). `earlier` holds the hashes of the game's positions before this one, the
// latest last: the search takes a return to one of them as a draw, so that
// the side ahead makes progress instead of going round.
SearchResult best_move(const Position& position, const SearchLimits& limits, int level = k_top_level,
                       std::uint64_t seed = 0, const std::vector<std::uint64_t>& earlier = {});

} // namespace quorvel::engine
