// The house benchmark's reference opponents, written for it on the engine's
// move generator: a random mover, a greedy mover that takes the most
// material one ply ahead, and a plain alpha-beta searcher to a fixed depth
// on material and advancement (no table, no move ordering, no extension).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/movegen.h"

namespace house_bench {

using quorvel::engine::Move;
using quorvel::engine::Position;
using quorvel::engine::Side;

inline Move random_move(const Position& p, std::mt19937_64& random) {
    const std::vector<Move> moves = quorvel::engine::legal_moves(p);
    return moves[random() % moves.size()];
}

// Man 2, king 3: the material the benchmark judges open games by, for `side`.
inline int material(const Position& p, Side side) {
    using quorvel::engine::count;
    const auto own = p.pieces(side), theirs = p.pieces(quorvel::engine::other(side));
    return 2 * count(own & ~p.kings) + 3 * count(own & p.kings) - 2 * count(theirs & ~p.kings) -
           3 * count(theirs & p.kings);
}

inline Move greedy_move(const Position& p, std::mt19937_64& random) {
    const std::vector<Move> moves = quorvel::engine::legal_moves(p);
    std::vector<Move> best;
    int best_score = -1000;
    for (const Move& m : moves) {
        const int score = material(quorvel::engine::play(p, m), p.to_move);
        if (score > best_score) best.clear();
        if (score >= best_score) {
            best_score = score;
            best.push_back(m);
        }
    }
    return best[random() % best.size()];
}

// Material (man 100, king 150) and men's advance, for the side to move.
inline int plain_value(const Position& p) {
    int score = 0;
    for (int s = 0; s < quorvel::engine::k_dark_squares; ++s) {
        const auto b = quorvel::engine::bit(s);
        const int row = quorvel::engine::square_row(s);
        if (p.black & b) score += (p.kings & b) ? 150 : 100 + 3 * row;
        if (p.red & b) score -= (p.kings & b) ? 150 : 100 + 3 * (7 - row);
    }
    return p.to_move == Side::black ? score : -score;
}

// Positions the plain searcher has visited on this thread.
inline thread_local std::int64_t plain_nodes = 0;

inline int plain_search(const Position& p, int depth, int alpha, int beta, int ply) {
    ++plain_nodes;
    const std::vector<Move> moves = quorvel::engine::legal_moves(p);
    if (moves.empty()) return -100000 + ply;
    if (depth == 0) return plain_value(p);
    for (const Move& m : moves) {
        alpha = std::max(alpha, -plain_search(quorvel::engine::play(p, m), depth - 1, -beta, -alpha, ply + 1));
        if (alpha >= beta) break;
    }
    return alpha;
}

// The first of the best moves, in the order the moves are generated.
inline Move plain_move(const Position& p, int depth) {
    const std::vector<Move> moves = quorvel::engine::legal_moves(p);
    int alpha = -1000000;
    Move best = moves.front();
    for (const Move& m : moves) {
        const int score = -plain_search(quorvel::engine::play(p, m), depth - 1, -1000000, -alpha, 1);
        if (score > alpha) {
            alpha = score;
            best = m;
        }
    }
    return best;
}

} // namespace house_bench
