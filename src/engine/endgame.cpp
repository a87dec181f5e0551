// Retrograde analysis. A table holds every placement of one material: the
// mover's men and kings, the opponent's men and kings, each set indexed by
// its rank in the combinatorial number system. Positions are kept with the
// mover's men moving down the board (black's way): a position with red to
// move is turned around first. A table is solved together with its twin,
// the same material with the other side to move, since quiet moves lead
// from one into the other; jumps and crowning lead into tables built
// before (fewer pieces, or fewer men), whose values are looked up. The rest
// is solved level by level, backwards from the positions already known: a
// move into a loss wins, and a position whose every move leads into a win
// for the opponent is lost.
//
// All the tables lie in one block of bytes, in the order they are built,
// and the file that keeps them is that block behind a header: "QVTABLES",
// the format's version (4 bytes), the block's length (8 bytes, both least
// significant byte first) and the BLAKE2b-256 checksum of all that and the
// block. A file whose header, length or checksum is not this program's is
// never used: the tables are built again and the file replaced.
#include "engine/endgame.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/movegen.h"
#include "platform/files.h"

namespace quorvel::engine {

namespace {

constexpr int k_most_men = 4;   // tables of up to 4 pieces, men or kings
constexpr int k_most_kings = 5; // and of 5 kings, 4 against 1 or 3 against 2
constexpr int k_per_side = 4;

// Entry bytes: 0 unknown (a draw once the build is done), 255 a draw found
// from moves out of the table, else plies + 1; an odd number of plies
// wins for the mover.
constexpr std::uint8_t k_unknown = 0;
constexpr std::uint8_t k_draw = 255;
constexpr bool is_known(std::uint8_t e) { return e != k_unknown && e != k_draw; }
constexpr bool mover_wins(std::uint8_t e) { return is_known(e) && (e - 1) % 2 == 1; }
constexpr std::uint8_t encoded(int plies) { return static_cast<std::uint8_t>(plies + 1); }

constexpr Mask k_top_row = 0x0000000Fu;    // an upward man's crown
constexpr Mask k_bottom_row = 0xF0000000u; // a downward man's crown

// Square s becomes 31 - s: the board turned around.
constexpr Mask turned(Mask m) {
    m = ((m >> 1) & 0x55555555u) | ((m & 0x55555555u) << 1);
    m = ((m >> 2) & 0x33333333u) | ((m & 0x33333333u) << 2);
    m = ((m >> 4) & 0x0F0F0F0Fu) | ((m & 0x0F0F0F0Fu) << 4);
    m = ((m >> 8) & 0x00FF00FFu) | ((m & 0x00FF00FFu) << 8);
    return (m >> 16) | (m << 16);
}

// A placement: the mover's men move down.
struct Placement {
    Mask mover_men = 0, mover_kings = 0, opponent_men = 0, opponent_kings = 0;
};

struct Material {
    int mover_men, mover_kings, opponent_men, opponent_kings;
    Material twin() const { return {opponent_men, opponent_kings, mover_men, mover_kings}; }
    int pieces() const { return mover_men + mover_kings + opponent_men + opponent_kings; }
    int men() const { return mover_men + opponent_men; }
    bool operator==(const Material&) const = default;
};

Material material_of(const Placement& p) {
    return {count(p.mover_men), count(p.mover_kings), count(p.opponent_men), count(p.opponent_kings)};
}

bool in_tables(const Material& m) {
    if (m.mover_men + m.mover_kings == 0 || m.opponent_men + m.opponent_kings == 0) return false;
    if (m.mover_men + m.mover_kings > k_per_side || m.opponent_men + m.opponent_kings > k_per_side) return false;
    return m.pieces() <= k_most_men || (m.pieces() <= k_most_kings && m.men() == 0);
}

Position position_of(const Placement& p) {
    Position position;
    position.black = p.mover_men | p.mover_kings;
    position.red = p.opponent_men | p.opponent_kings;
    position.kings = p.mover_kings | p.opponent_kings;
    position.to_move = Side::black;
    return position;
}

// The placement of a position, turned around when red is to move.
Placement placement_of(const Position& p) {
    Placement placement {p.black & ~p.kings, p.black & p.kings, p.red & ~p.kings, p.red & p.kings};
    if (p.to_move == Side::black) return placement;
    return {turned(placement.opponent_men), turned(placement.opponent_kings), turned(placement.mover_men),
            turned(placement.mover_kings)};
}

struct Combinations {
    std::int64_t choose[k_dark_squares + 1][k_per_side + 1] {};
    std::vector<Mask> sets[k_per_side + 1]; // every set of k squares, by rank

    Combinations() {
        for (int n = 0; n <= k_dark_squares; ++n) {
            choose[n][0] = 1;
            for (int k = 1; k <= k_per_side; ++k) choose[n][k] = n == 0 ? 0 : choose[n - 1][k - 1] + choose[n - 1][k];
        }
        sets[0].push_back(0);
        // Masks of k bits in increasing order are the sets in rank order.
        for (int k = 1; k <= k_per_side; ++k) {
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
    std::int64_t all(int k) const { return choose[k_dark_squares][k]; }
};

// Raised whenever the entries' meaning, the materials or their order change.
constexpr std::uint32_t k_file_version = 1;
constexpr char k_file_magic[8] = {'Q', 'V', 'T', 'A', 'B', 'L', 'E', 'S'};
constexpr std::size_t k_checksum_bytes = crypto_generichash_BYTES; // 32
constexpr std::size_t k_header_bytes = sizeof k_file_magic + 4 + 8 + k_checksum_bytes;

// Where a material's entries lie in the block.
struct Table {
    bool built = false;
    std::size_t offset = 0;
    std::size_t size = 0;
};

class Tables {
public:
    // Every table laid out, its entries unknown.
    Tables() {
        for (int a = 0; a <= k_per_side; ++a)
            for (int b = 0; b <= k_per_side; ++b)
                for (int c = 0; c <= k_per_side; ++c)
                    for (int d = 0; d <= k_per_side; ++d)
                        if (in_tables({a, b, c, d})) order_.push_back({a, b, c, d});
        // A jump leads to fewer pieces, crowning to fewer men.
        std::stable_sort(order_.begin(), order_.end(), [](const Material& x, const Material& y) {
            return x.pieces() != y.pieces() ? x.pieces() < y.pieces() : x.men() < y.men();
        });
        std::size_t offset = 0;
        for (const Material& m : order_) {
            table(m).offset = offset;
            table(m).size = size(m);
            offset += size(m);
        }
        block_.assign(offset, k_unknown);
    }

    void build() {
        for (const Material& m : order_)
            if (!table(m).built) solve(m);
    }

    // Takes the tables from the file when it holds them whole; false, the
    // entries left unknown, when it does not.
    bool read(const std::string& path);
    // Writes the file whole, or leaves what was there; false when it cannot.
    bool write(const std::string& path) const;

    // The entry of a placement of a material in the tables.
    std::uint8_t entry(const Placement& p) const {
        const Material m = material_of(p);
        return block_[tables_[m.mover_men][m.mover_kings][m.opponent_men][m.opponent_kings].offset + index(m, p)];
    }

private:
    Table& table(const Material& m) { return tables_[m.mover_men][m.mover_kings][m.opponent_men][m.opponent_kings]; }
    std::span<std::uint8_t> entries(const Material& m) {
        const Table& t = table(m);
        return {block_.data() + t.offset, t.size};
    }
    // The header for the block as it is now.
    std::string header() const;

    std::size_t size(const Material& m) const {
        return static_cast<std::size_t>(c_.all(m.mover_men) * c_.all(m.mover_kings) * c_.all(m.opponent_men) *
                                        c_.all(m.opponent_kings));
    }
    std::size_t index(const Material& m, const Placement& p) const {
        std::int64_t i = c_.rank(p.mover_men);
        i = i * c_.all(m.mover_kings) + c_.rank(p.mover_kings);
        i = i * c_.all(m.opponent_men) + c_.rank(p.opponent_men);
        i = i * c_.all(m.opponent_kings) + c_.rank(p.opponent_kings);
        return static_cast<std::size_t>(i);
    }
    // False for an index whose sets overlap or put a man on its crowning row.
    bool placement_at(const Material& m, std::size_t i, Placement& p) const {
        std::int64_t rest = static_cast<std::int64_t>(i);
        p.opponent_kings = c_.sets[m.opponent_kings][rest % c_.all(m.opponent_kings)];
        rest /= c_.all(m.opponent_kings);
        p.opponent_men = c_.sets[m.opponent_men][rest % c_.all(m.opponent_men)];
        rest /= c_.all(m.opponent_men);
        p.mover_kings = c_.sets[m.mover_kings][rest % c_.all(m.mover_kings)];
        p.mover_men = c_.sets[m.mover_men][rest / c_.all(m.mover_kings)];
        const Mask all = p.mover_men | p.mover_kings | p.opponent_men | p.opponent_kings;
        if (count(all) != m.pieces()) return false;
        return !(p.mover_men & k_bottom_row) && !(p.opponent_men & k_top_row);
    }

    // The entry after a move, for the opponent, who is then to move; 1 (a
    // loss at once) when the opponent has no piece left.
    std::uint8_t after(const Position& p, const Move& move) const {
        const Position next = play(p, move);
        if (next.red == 0) return encoded(0);
        return entry(placement_of(next));
    }

    void solve(const Material& m);

    Combinations c_;
    std::vector<Material> order_; // as built, and as the block holds them
    Table tables_[k_per_side + 1][k_per_side + 1][k_per_side + 1][k_per_side + 1];
    std::vector<std::uint8_t> block_;
};

// What the moves out of a table (jumps, crowning) promise, for the mover.
struct Exits {
    int win = -1;  // the shortest win, -1 none
    int loss = -1; // the longest loss, -1 none
    bool draw = false;

    void add(std::uint8_t opponent) {
        if (!is_known(opponent))
            draw = true;
        else if (mover_wins(opponent))
            loss = std::max(loss, opponent - 1 + 1);
        else if (win < 0 || opponent - 1 + 1 < win)
            win = opponent - 1 + 1;
    }
    // The value when no move stays in the table.
    std::uint8_t value() const {
        if (win >= 0) return encoded(win);
        if (draw) return k_draw;
        return encoded(loss);
    }
};

// Per entry of a table being solved, besides its value: the quiet moves
// not yet known to lose, and the best its other moves promise: a win, a
// draw, or the longest loss + 1 (0 for no such move).
constexpr std::uint8_t k_exit_win = 255;
constexpr std::uint8_t k_exit_draw = 254;
struct Pending {
    std::uint8_t moves_left = 0;
    std::uint8_t exit = 0;
};

void Tables::solve(const Material& m) {
    std::vector<Material> group {m};
    if (!(m.twin() == m)) group.push_back(m.twin());
    std::vector<std::vector<Pending>> pending(group.size());
    // Positions to settle at a level of their own: wins and losses through
    // an exit, unless the quiet moves settle them sooner.
    std::vector<std::vector<std::pair<int, std::uint32_t>>> at_level(256);
    std::vector<Move> moves;
    for (std::size_t g = 0; g < group.size(); ++g) pending[g].assign(table(group[g]).size, Pending {});
    for (std::size_t g = 0; g < group.size(); ++g) {
        const std::span<std::uint8_t> t = entries(group[g]);
        for (std::size_t i = 0; i < t.size(); ++i) {
            Placement placement;
            if (!placement_at(group[g], i, placement)) continue;
            const Position p = position_of(placement);
            moves.clear();
            generate_moves(p, moves);
            Exits exits;
            int quiet = 0;
            for (const Move& move : moves) {
                if (move.captured == 0 && !move.crowned)
                    ++quiet;
                else
                    exits.add(after(p, move));
            }
            if (quiet == 0) {
                t[i] = moves.empty() ? encoded(0) : exits.value();
                continue;
            }
            Pending& e = pending[g][i];
            e.moves_left = static_cast<std::uint8_t>(quiet);
            e.exit = exits.win >= 0 ? k_exit_win : exits.draw ? k_exit_draw : static_cast<std::uint8_t>(exits.loss + 1);
            if (exits.win >= 0) at_level[exits.win].push_back({static_cast<int>(g), static_cast<std::uint32_t>(i)});
        }
    }
    int deepest = 0;
    for (std::size_t g = 0; g < group.size(); ++g)
        for (std::uint8_t e : entries(group[g]))
            if (is_known(e)) deepest = std::max(deepest, e - 1);
    for (int level = 0; level < 254; ++level)
        if (!at_level[level].empty()) deepest = std::max(deepest, level);

    for (int plies = 0; plies <= deepest && plies < 253; ++plies) {
        for (const auto& [g, i] : at_level[plies]) {
            std::uint8_t& e = entries(group[g])[i];
            if (e == k_unknown) e = encoded(plies);
        }
        for (std::size_t g = 0; g < group.size(); ++g) {
            const Material& here = group[g];
            const std::size_t back_g = group.size() == 1 ? 0 : 1 - g;
            const std::span<std::uint8_t> back = entries(group[back_g]);
            const std::span<std::uint8_t> these = entries(here);
            const std::uint8_t* const first = these.data();
            const std::uint8_t* const end = first + these.size();
            for (const std::uint8_t* at = first; (at = static_cast<const std::uint8_t*>(
                                                      std::memchr(at, encoded(plies), static_cast<std::size_t>(end - at))));
                 ++at) {
                const std::size_t i = static_cast<std::size_t>(at - first);
                Placement p;
                placement_at(here, i, p);
                const Mask empty = ~(p.mover_men | p.mover_kings | p.opponent_men | p.opponent_kings);
                // The opponent has just moved a piece from `before` to
                // `square`: a man up the board, a king any way.
                for (int kind = 0; kind < 2; ++kind) {
                    const Mask moved = kind == 0 ? p.opponent_men : p.opponent_kings;
                    for (Mask rest = moved; rest != 0; rest &= rest - 1) {
                        const int square = lowest_square(rest);
                        for (int d = kind == 0 ? down_left : 0; d < k_directions; ++d) {
                            const int before = k_neighbour[square][d];
                            if (before == k_no_square || !(empty & bit(before))) continue;
                            const Mask earlier = (moved & ~bit(square)) | bit(before);
                            const Placement q {turned(kind == 0 ? earlier : p.opponent_men),
                                               turned(kind == 1 ? earlier : p.opponent_kings), turned(p.mover_men),
                                               turned(p.mover_kings)};
                            const std::size_t j = index(group[back_g], q);
                            std::uint8_t& e = back[j];
                            if (e != k_unknown) continue;
                            Pending& left = pending[back_g][j];
                            if (plies % 2 == 0) {
                                e = encoded(plies + 1);
                            } else if (--left.moves_left == 0 && left.exit != k_exit_win) {
                                if (left.exit == k_exit_draw) {
                                    e = k_draw;
                                } else if (left.exit <= plies + 2) {
                                    e = encoded(plies + 1);
                                } else {
                                    at_level[left.exit - 1].push_back(
                                        {static_cast<int>(back_g), static_cast<std::uint32_t>(j)});
                                    deepest = std::max(deepest, left.exit - 1);
                                    continue;
                                }
                            } else {
                                continue;
                            }
                            if (is_known(e)) deepest = std::max(deepest, e - 1);
                        }
                    }
                }
            }
        }
    }
    for (const Material& t : group) table(t).built = true;
}

std::string Tables::header() const {
    std::string h(k_file_magic, sizeof k_file_magic);
    for (int i = 0; i < 4; ++i) h += static_cast<char>(k_file_version >> (8 * i));
    for (int i = 0; i < 8; ++i) h += static_cast<char>(static_cast<std::uint64_t>(block_.size()) >> (8 * i));
    unsigned char sum[k_checksum_bytes];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof sum);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(h.data()), h.size());
    crypto_generichash_update(&state, block_.data(), block_.size());
    crypto_generichash_final(&state, sum, sizeof sum);
    return h.append(reinterpret_cast<const char*>(sum), sizeof sum);
}

bool read_exactly(int fd, std::int64_t offset, void* buffer, std::size_t count) {
    return platform::read_at(fd, offset, buffer, count) == static_cast<long>(count);
}

bool Tables::read(const std::string& path) {
    const int fd = platform::open_read_only(path); // a link or no regular file is refused
    if (fd < 0) return false;
    std::string stored(k_header_bytes, '\0');
    const bool whole = platform::file_length(fd) == static_cast<std::int64_t>(k_header_bytes + block_.size()) &&
                       read_exactly(fd, 0, stored.data(), stored.size()) &&
                       read_exactly(fd, static_cast<std::int64_t>(k_header_bytes), block_.data(), block_.size());
    platform::close_file(fd);
    if (whole && stored == header()) return true;
    std::fill(block_.begin(), block_.end(), k_unknown);
    return false;
}

bool Tables::write(const std::string& path) const {
    const std::string_view entries(reinterpret_cast<const char*>(block_.data()), block_.size());
    return platform::save_file(path, {header(), entries}) == platform::Placed::placed;
}

std::once_flag g_prepared;
std::unique_ptr<Tables> g_tables;

// The tables, made by the first call: from the file at `path` when it holds
// them, else built (and the file written, when a path is given).
const Tables& tables(const std::string& path = "") {
    std::call_once(g_prepared, [&path] {
        auto made = std::make_unique<Tables>();
        const bool checksums = sodium_init() >= 0;
        if (path.empty() || !checksums || !made->read(path)) {
            made->build();
            if (!path.empty() && checksums) made->write(path);
        }
        g_tables = std::move(made);
    });
    return *g_tables;
}

} // namespace

void prepare_endgame_tables() { tables(); }

void prepare_endgame_tables(const std::string& path) { tables(path); }

EndgameValue probe_endgame(const Position& p) {
    const Placement placement = placement_of(p);
    if (!in_tables(material_of(placement))) return {};
    const std::uint8_t e = tables().entry(placement);
    if (!is_known(e)) return {EndgameValue::Kind::draw, 0};
    return {mover_wins(e) ? EndgameValue::Kind::win : EndgameValue::Kind::loss, e - 1};
}

} // namespace quorvel::engine
