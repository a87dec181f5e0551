// The searcher of one reply: its limits, counters, move stack, ordering
// tables and transposition table live in a Search made for the reply.
#include "engine/search.h"

#include <algorithm>
#include <vector>

#include "engine/endgame.h"
#include "engine/evaluate.h"
#include "engine/movegen.h"
#include "engine/transposition.h"
#include "platform/platform.h"

namespace quorvel::engine {

namespace {

constexpr int k_infinity = k_win_score + 1;
constexpr int k_table_megabytes = 16;
constexpr int k_single_move_depth = 6; // enough for a score when there is no choice
constexpr std::size_t k_earlier_kept = 64; // of the game's positions before the root
// A return to an earlier position scores a little less than level for the
// side to move at the root, which therefore looks for another way while
// there is one, and games end.
constexpr int k_contempt = 10;

// Scores of won and lost games are stored relative to the position.
int to_table(int score, int ply) {
    if (score >= k_win_score - k_max_ply) return score + ply;
    if (score <= -k_win_score + k_max_ply) return score - ply;
    return score;
}
int from_table(int score, int ply) {
    if (score >= k_win_score - k_max_ply) return score - ply;
    if (score <= -k_win_score + k_max_ply) return score + ply;
    return score;
}

constexpr int k_most_in_tables = 5; // pieces; probe_endgame says which positions it knows

// Holds the state shared by all the depths of one reply. The transposition table, killers and
// history filled at one depth order the moves of the next. Once `stopped_` is set it stays set,
// and scores returned after that mean nothing, so callers must test it before using one.
class Search {
public:
    Search(const SearchLimits& limits, std::int64_t start_ms, const std::vector<std::uint64_t>& earlier)
        : limits_(limits), start_ms_(start_ms), table_(k_table_megabytes),
          earlier_(earlier.end() - static_cast<std::ptrdiff_t>(std::min(earlier.size(), k_earlier_kept)),
                   earlier.end()) {
        moves_.reserve(8192);
        order_.reserve(8192);
    }

    std::int64_t nodes() const { return nodes_; }
    bool stopped() const { return stopped_; }
    std::int64_t elapsed() const { return platform::os().monotonic_ms() - start_ms_; }

    // Searches every root move to `depth`, the best one so far first; the
    // root moves end sorted best first. False when the limits stopped it
    // before the first move was done.
    bool search_root(const Position& p, std::vector<Move>& root, int depth, int& best_score) {
        int alpha = -k_infinity;
        path_[0] = p.hash;
        for (std::size_t i = 0; i < root.size(); ++i) {
            const Position next = play(p, root[i]);
            int score;
            if (i == 0) {
                // There is no upper limit at the root, so the first move gets the full window and
                // sets alpha for the others.
                score = -alphabeta(next, depth - 1, -k_infinity, -alpha, 1);
            } else {
                // Later moves need only be shown no better than alpha, which a window one point
                // wide does cheaply. A move that beats it is searched again for its real score.
                score = -alphabeta(next, depth - 1, -alpha - 1, -alpha, 1);
                if (!stopped_ && score > alpha) score = -alphabeta(next, depth - 1, -k_infinity, -alpha, 1);
            }
            // The score in hand is worthless once stopped, and best_score is left unwritten. With
            // i > 0 the front move is still the best of those finished at this depth.
            if (stopped_) return i > 0;
            if (score > alpha) {
                alpha = score;
                // Brings move i to the front and shifts the ones before it by one: a b c d with i
                // = 2 becomes c a b d. The moves not yet searched keep their places.
                std::rotate(root.begin(), root.begin() + static_cast<std::ptrdiff_t>(i),
                            root.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
        }
        best_score = alpha;
        return true;
    }

    // The exact score of one root move, searched with a full window.
    int score_of(const Position& p, const Move& move, int depth) {
        path_[0] = p.hash;
        return -alphabeta(play(p, move), depth - 1, -k_infinity, k_infinity, 1);
    }

private:
    void count_node() {
        // The clock is read once in 1024 nodes to keep its cost down, and the limit is taken a
        // millisecond early.
        ++nodes_;
        if (limits_.nodes > 0 && nodes_ >= limits_.nodes) stopped_ = true;
        if (limits_.movetime_ms > 0 && (nodes_ & 1023) == 0 && elapsed() >= limits_.movetime_ms - 1) stopped_ = true;
    }

    bool repeats(std::uint64_t hash, int ply) const {
        // Steps by two because the hash includes the side to move, so only positions with the same
        // side can match: from ply 5 it looks at plies 3 and 1. One earlier occurrence is enough.
        for (int i = ply - 2; i >= 0; i -= 2)
            if (path_[i] == hash) return true;
        return std::find(earlier_.begin(), earlier_.end(), hash) != earlier_.end();
    }

    // Orders the moves [base, base + n) of the stack: the table's move,
    // then jumps by what they take, then crowning, killers and history.
    void order(int base, int n, std::uint32_t table_move, int ply) {
        order_.resize(static_cast<std::size_t>(base + n));
        for (int i = base; i < base + n; ++i) {
            const Move& m = moves_[i];
            int key;
            if (table_move != 0 && move_key(m) == table_move)
                key = 1 << 30;
            else if (m.captured != 0)
                key = (1 << 24) + count(m.captured) * 64 + m.crowned * 8;
            else if (m.crowned)
                key = 1 << 23;
            else if (same_move(m, killers_[ply][0]))
                key = (1 << 22) + 1;
            else if (same_move(m, killers_[ply][1]))
                key = 1 << 22;
            else
                key = history_[m.from][m.to];
            order_[i] = key;
        }
        // Insertion sort: the lists are short.
        for (int i = base + 1; i < base + n; ++i)
            for (int j = i; j > base && order_[j] > order_[j - 1]; --j) {
                std::swap(order_[j], order_[j - 1]);
                std::swap(moves_[j], moves_[j - 1]);
            }
    }

    // Returns the score for the side to move in `p`, negated at each step up. The exits come in a
    // needed order: the stop, repetition, the endgame tables, a side without pieces, the depth
    // limit, and only then the transposition table and the moves.
    int alphabeta(const Position& p, int depth, int alpha, int beta, int ply) {
        count_node();
        if (stopped_) return 0;
        path_[ply] = p.hash;
        // At an even ply the root's side is to move, so both signs mean the same small minus for
        // it. This comes before the table lookup because a repetition depends on the path taken,
        // which the hash doesn't record.
        if (repeats(p.hash, ply)) return ply % 2 == 0 ? -k_contempt : k_contempt;
        if (count(p.occupied()) <= k_most_in_tables) {
            const EndgameValue value = probe_endgame(p);
            // Counting plies from the root makes a quicker win score higher and a slower loss
            // score less badly.
            if (value.kind == EndgameValue::Kind::win) return k_win_score - ply - value.plies;
            if (value.kind == EndgameValue::Kind::loss) return -k_win_score + ply + value.plies;
            if (value.kind == EndgameValue::Kind::draw) return 0;
        }
        // Must come before the depth test, or a side with nothing left would get a static value
        // and not a loss.
        if (p.pieces(p.to_move) == 0) return -k_win_score + ply;
        const bool jumps = has_capture(p);
        // With depth used up the search goes on while there is a jump, since evaluate() is meant
        // for quiet positions. The ply limit holds in any case and keeps path_ and killers_ within
        // their arrays.
        if (ply >= k_max_ply - 1 || (depth <= 0 && !jumps)) return evaluate(p);

        std::uint32_t table_move = 0;
        if (const TableEntry* e = table_.find(p.hash)) {
            // The stored move is worth trying first even when the entry is too shallow for its
            // score to be used.
            table_move = e->move_key;
            const int score = from_table(e->score, ply);
            // A lower bound settles the node only if it already reaches beta, and an upper bound
            // only if it stays at or below alpha.
            if (e->depth >= depth && (e->bound == Bound::exact || (e->bound == Bound::lower && score >= beta) ||
                                      (e->bound == Bound::upper && score <= alpha)))
                return score;
        }

        // This node's moves are reached by index from `base`, because deeper calls append to the
        // same vector and may reallocate it.
        const int base = static_cast<int>(moves_.size());
        const int n = generate_moves(p, moves_);
        if (n == 0) return -k_win_score + ply;
        order(base, n, table_move, ply);
        // A forced reply costs no depth, so lines with a single choice are followed further. The
        // ply limit still ends them.
        const int next_depth = n == 1 && depth > 0 ? depth : depth - 1;

        const int original_alpha = alpha;
        int best = -k_infinity;
        Move best_move;
        for (int i = 0; i < n; ++i) {
            // A copy, since a reference into moves_ could dangle once the deeper call appends to
            // it.
            const Move move = moves_[base + i];
            const Position next = play(p, move);
            int score;
            if (i == 0) {
                score = -alphabeta(next, next_depth, -beta, -alpha, ply + 1);
            } else {
                // With alpha 20 and beta 50 this asks only whether the move beats 20. An answer of
                // 30 is searched again between 20 and 50, while one of 50 or more already cuts
                // off.
                score = -alphabeta(next, next_depth, -alpha - 1, -alpha, ply + 1);
                if (!stopped_ && score > alpha && score < beta)
                    score = -alphabeta(next, next_depth, -beta, -alpha, ply + 1);
            }
            if (stopped_) break;
            if (score > best) {
                best = score;
                best_move = move;
            }
            if (score > alpha) alpha = score;
            if (alpha >= beta) {
                // Only quiet moves are remembered, as order() ranks jumps by what they take. The
                // two killers are kept different so that the second slot isn't wasted.
                if (move.captured == 0) {
                    if (!same_move(move, killers_[ply][0])) {
                        killers_[ply][1] = killers_[ply][0];
                        killers_[ply][0] = move;
                    }
                    // Cutoffs far from the leaves weigh more: depth 4 adds 16, depth 1 or less
                    // adds 1.
                    history_[move.from][move.to] += std::max(depth, 1) * std::max(depth, 1);
                }
                break;
            }
        }
        moves_.resize(static_cast<std::size_t>(base));
        // The stack has been cut back by now, but an unfinished result must not reach the table.
        if (stopped_) return 0;

        TableEntry entry;
        entry.move_key = move_key(best_move);
        entry.score = static_cast<std::int16_t>(to_table(best, ply));
        // Jump searches run at depths below 0; they are stored as 0 and so serve any later request
        // at 0 or less.
        entry.depth = static_cast<std::int8_t>(std::max(depth, 0));
        // Alpha was raised during the loop, so the starting alpha is needed to tell an exact score
        // from one that is merely an upper bound.
        entry.bound = best >= beta ? Bound::lower : best > original_alpha ? Bound::exact : Bound::upper;
        table_.store(p.hash, entry);
        return best;
    }

    SearchLimits limits_;
    std::int64_t start_ms_;
    TranspositionTable table_;
    std::int64_t nodes_ = 0;
    bool stopped_ = false;
    std::vector<Move> moves_;
    std::vector<int> order_;
    Move killers_[k_max_ply][2] {};
    int history_[k_dark_squares][k_dark_squares] {};
    std::uint64_t path_[k_max_ply] {};
    std::vector<std::uint64_t> earlier_;
};

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

// Levels outside the range are clamped, so entry 0 is never read. Level 8 searches 8 plies; the
// top level's 0 means no depth of its own, and best_move then goes up to k_max_depth within the
// time.
SearchLimits level_limits(int level) {
    constexpr int k_depth[k_top_level + 1] = {0, 1, 1, 2, 3, 4, 5, 6, 8, 10, 0};
    SearchLimits limits;
    limits.depth = k_depth[std::clamp(level, 1, k_top_level)];
    limits.movetime_ms = 1000;
    return limits;
}

// How far below the best score a move may lie and still be chosen: at level 1 it is 300, the value
// of three men, and at the top level 0, which turns the choice off.
int level_margin(int level) {
    constexpr int k_margin[k_top_level + 1] = {0, 300, 200, 120, 80, 50, 30, 20, 10, 5, 0};
    return k_margin[std::clamp(level, 1, k_top_level)];
}

SearchResult best_move(const Position& position, const SearchLimits& limits, int level, std::uint64_t seed,
                       const std::vector<std::uint64_t>& earlier) {
    prepare_endgame_tables(); // the first search of the process builds them
    // The clock starts after the tables are ready, so building them isn't taken from the time for
    // the move.
    const std::int64_t start = platform::os().monotonic_ms();
    SearchResult result;
    std::vector<Move> root = legal_moves(position);
    if (root.empty()) {
        result.score = -k_win_score;
        return result;
    }
    Search search(limits, start, earlier);
    int max_depth = limits.depth > 0 ? std::min(limits.depth, k_max_depth) : k_max_depth;
    if (root.size() == 1) max_depth = std::min(max_depth, k_single_move_depth);
    result.has_move = true;
    // A legal move is in place before any searching, so even a search stopped at once has one to
    // return.
    result.move = root.front();
    const bool in_tables = probe_endgame(position).kind != EndgameValue::Kind::not_in_table;
    for (int depth = 1; depth <= max_depth; ++depth) {
        int score = 0;
        const bool done = search.search_root(position, root, depth, score);
        // A stopped depth may still supply a better move, but score and depth stay those of the
        // last finished one.
        if (done || depth == 1) result.move = root.front();
        if (search.stopped()) break;
        result.score = score;
        result.depth = depth;
        // The score gives the distance to the end: k_win_score - 5 is a result in 5 plies, and
        // once depth 6 is done there is no use in going deeper.
        if (std::abs(score) >= k_win_score - k_max_ply && depth > k_win_score - std::abs(score)) break;
        if (in_tables) break; // every move's value is known at depth 1
        // A deeper pass usually takes longer than those before it, so none is begun once half the
        // time is gone.
        if (limits.movetime_ms > 0 && search.elapsed() * 2 >= limits.movetime_ms) break;
    }
    const int margin = level_margin(level);
    if (margin > 0 && root.size() > 1 && result.depth > 0) {
        std::vector<std::pair<int, const Move*>> scored;
        int best = -k_infinity;
        for (const Move& move : root) {
            // search_root gives most moves a mere bound, so each is scored again with a full
            // window before being compared with the margin.
            const int score = search.score_of(position, move, result.depth);
            if (search.stopped()) break;
            scored.emplace_back(score, &move);
            best = std::max(best, score);
        }
        // If time ran out some moves have no score, and the move from the main search stands.
        if (!search.stopped()) {
            std::vector<std::pair<int, const Move*>> near;
            for (const auto& s : scored)
                if (s.first >= best - margin) near.push_back(s);
            // The pick depends on the seed and the position's hash, so the same seed and the same
            // list give the same move again.
            const auto& chosen = near[mix(seed ^ position.hash) % near.size()];
            result.move = *chosen.second;
            result.score = chosen.first;
        }
    }
    result.nodes = search.nodes();
    result.ms = search.elapsed();
    return result;
}

} // namespace quorvel::engine
