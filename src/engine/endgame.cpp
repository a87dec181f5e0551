// Retrograde analysis over kings-only positions. A table holds every
// placement of the mover's `a` kings and the opponent's `b` kings, indexed
// by the two sets' ranks in the combinatorial number system. A position
// with a jump is valued from the smaller tables its jumps lead to; the
// rest are solved level by level, backwards from the positions already
// known: a move into a loss wins, and a position whose every move leads
// into a win is lost.
#include "engine/endgame.h"

#include <algorithm>
#include <vector>

#include "engine/movegen.h"

namespace quorvel::engine {

namespace {

constexpr int k_max_side = 4;   // kings of one side in a table
constexpr int k_max_pieces = 5; // kings in a table

// Entry bytes: 0 unknown (a draw once the build is done), 255 a draw found
// from jumps, else plies + 1; an odd number of plies wins for the mover.
constexpr std::uint8_t k_unknown = 0;
constexpr std::uint8_t k_draw = 255;

struct Combinations {
    std::int64_t choose[k_dark_squares + 1][k_max_side + 1] {};
    std::vector<Mask> sets[k_max_side + 1]; // every set of k squares, by rank

    Combinations() {
        for (int n = 0; n <= k_dark_squares; ++n) {
            choose[n][0] = 1;
            for (int k = 1; k <= k_max_side; ++k) choose[n][k] = n == 0 ? 0 : choose[n - 1][k - 1] + choose[n - 1][k];
        }
        // Masks of k bits in increasing order are the sets in rank order.
        for (int k = 1; k <= k_max_side; ++k) {
            const Mask last = ~Mask {0} << (k_dark_squares - k);
            for (Mask set = (Mask {1} << k) - 1;;) {
                sets[k].push_back(set);
                if (set == last) break;
                const Mask low = set & (~set + 1);
                const Mask ripple = set + low;
                set = (((ripple ^ set) >> 2) / low) | ripple;
            }
        }
    }

    std::int64_t rank(Mask set) const {
        std::int64_t r = 0;
        for (int i = 1; set != 0; set &= set - 1, ++i) r += choose[lowest_square(set)][i];
        return r;
    }
};

struct Table {
    int mover = 0; // kings of the side to move
    int opponent = 0;
    std::vector<std::uint8_t> entries;
};

struct Tables {
    Combinations combinations;
    Table table[k_max_side + 1][k_max_side + 1];

    std::int64_t size_of(int a, int b) const {
        return combinations.choose[k_dark_squares][a] * combinations.choose[k_dark_squares][b];
    }
    std::int64_t index(int b, Mask mover, Mask opponent) const {
        return combinations.rank(mover) * combinations.choose[k_dark_squares][b] + combinations.rank(opponent);
    }
    bool holds(int a, int b) const { return a >= 1 && b >= 1 && a <= k_max_side && b <= k_max_side && a + b <= k_max_pieces; }

    // The entry of a kings-only placement, the mover's kings first.
    std::uint8_t& entry(Mask mover, Mask opponent) {
        Table& t = table[count(mover)][count(opponent)];
        return t.entries[static_cast<std::size_t>(index(t.opponent, mover, opponent))];
    }
};

Position kings_position(Mask mover, Mask opponent) {
    Position p;
    p.black = mover;
    p.red = opponent;
    p.kings = mover | opponent;
    p.to_move = Side::black;
    return p;
}

constexpr bool wins(std::uint8_t e) { return e != k_unknown && e != k_draw && (e - 1) % 2 == 1; }

// The value of a position whose moves are jumps, all of them into tables
// already built (or into a side left without pieces).
std::uint8_t value_by_jumps(Tables& tables, const std::vector<Move>& moves, const Position& p) {
    int best_win = 1000, worst_loss = -1;
    bool draw = false;
    for (const Move& m : moves) {
        const Position next = play(p, m);
        const Mask mover = next.red, opponent = next.black; // the opponent is now to move
        const std::uint8_t e = mover == 0 ? std::uint8_t {1} : tables.entry(mover, opponent);
        if (e == k_unknown || e == k_draw)
            draw = true;
        else if (wins(e))
            worst_loss = std::max(worst_loss, e - 1);
        else
            best_win = std::min(best_win, e - 1);
    }
    if (best_win < 1000) return static_cast<std::uint8_t>(best_win + 2);
    if (draw) return k_draw;
    return static_cast<std::uint8_t>(worst_loss + 2);
}

// Solves the tables (a, b) and (b, a) together: their quiet moves lead into
// each other.
void solve(Tables& tables, int a, int b) {
    std::vector<Table*> group {&tables.table[a][b]};
    if (a != b) group.push_back(&tables.table[b][a]);
    std::vector<std::vector<std::uint8_t>> moves_left;
    std::vector<Move> moves;
    int deepest = 0;
    for (Table* t : group) {
        t->entries.assign(static_cast<std::size_t>(tables.size_of(t->mover, t->opponent)), k_unknown);
        moves_left.emplace_back(t->entries.size(), 0);
        const std::int64_t per_mover = tables.combinations.choose[k_dark_squares][t->opponent];
        for (std::size_t i = 0; i < t->entries.size(); ++i) {
            const Mask mover = tables.combinations.sets[t->mover][i / per_mover];
            const Mask opponent = tables.combinations.sets[t->opponent][i % per_mover];
            if (mover & opponent) continue;
            const Position p = kings_position(mover, opponent);
            moves.clear();
            generate_moves(p, moves);
            std::uint8_t& e = t->entries[i];
            if (moves.empty())
                e = 1;
            else if (moves.front().captured != 0)
                e = value_by_jumps(tables, moves, p);
            else
                moves_left.back()[i] = static_cast<std::uint8_t>(moves.size());
            if (e != k_unknown && e != k_draw) deepest = std::max(deepest, e - 1);
        }
    }
    for (int plies = 0; plies <= deepest && plies < 253; ++plies) {
        const std::uint8_t level = static_cast<std::uint8_t>(plies + 1);
        for (std::size_t g = 0; g < group.size(); ++g) {
            Table& t = *group[g];
            const std::int64_t per_mover = tables.combinations.choose[k_dark_squares][t.opponent];
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                if (t.entries[i] != level) continue;
                const Mask mover = tables.combinations.sets[t.mover][i / per_mover];
                const Mask opponent = tables.combinations.sets[t.opponent][i % per_mover];
                const Mask empty = ~(mover | opponent);
                // The opponent has just moved a king from `before` to `square`.
                for (Mask rest = opponent; rest != 0; rest &= rest - 1) {
                    const int square = lowest_square(rest);
                    for (int d = 0; d < k_directions; ++d) {
                        const int before = k_neighbour[square][d];
                        if (before == k_no_square || !(empty & bit(before))) continue;
                        const Mask earlier = (opponent & ~bit(square)) | bit(before);
                        Table& back = tables.table[t.opponent][t.mover];
                        const std::size_t j = static_cast<std::size_t>(tables.index(t.mover, earlier, mover));
                        if (back.entries[j] != k_unknown) continue;
                        std::uint8_t& left = moves_left[&back == group[0] ? 0 : 1][j];
                        if (plies % 2 == 0 || --left == 0) {
                            back.entries[j] = static_cast<std::uint8_t>(plies + 2);
                            deepest = std::max(deepest, plies + 1);
                        }
                    }
                }
            }
        }
    }
}

Tables& built_tables() {
    static Tables* tables = [] {
        auto* t = new Tables;
        for (int a = 1; a <= k_max_side; ++a)
            for (int b = 1; b <= k_max_side; ++b) {
                t->table[a][b].mover = a;
                t->table[a][b].opponent = b;
            }
        // Fewer kings first: a jump leads into a smaller table.
        for (int total = 2; total <= k_max_pieces; ++total)
            for (int a = total - 1; a >= 1; --a) {
                const int b = total - a;
                if (t->holds(a, b) && a >= b) solve(*t, a, b);
            }
        return t;
    }();
    return *tables;
}

} // namespace

void prepare_endgame_tables() { built_tables(); }

EndgameValue probe_endgame(const Position& p) {
    const Mask mover = p.pieces(p.to_move), opponent = p.pieces(other(p.to_move));
    if ((p.kings | ~p.occupied()) != ~Mask {0}) return {}; // a man on the board
    Tables& tables = built_tables();
    if (!tables.holds(count(mover), count(opponent))) return {};
    const std::uint8_t e = tables.entry(mover, opponent);
    if (e == k_unknown || e == k_draw) return {EndgameValue::Kind::draw, 0};
    return {wins(e) ? EndgameValue::Kind::win : EndgameValue::Kind::loss, e - 1};
}

} // namespace quorvel::engine
