// The house player's strength, measured: level 10 plays matches against
// the benchmark's reference opponents (house/opponents.h) on this machine,
// several games at once; it wins king endings from random placements; its
// replies are timed; level 1 meets the greedy mover. Each pair of games
// starts from the same random opening of 2 to 4 plies (any legal move,
// stopped jumps too), the house taking black in one and red in the other.
// A game still open at ply 200 is judged by material (man 2, king 3): a
// lead of 2 or more wins. Run by hand:
//     build/bench/bench_house [--games N] [--movetime MS] [--threads N]
// (--games scales every match: 100 means the full run.)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/endgame.h"
#include "engine/movegen.h"
#include "engine/search.h"
#include "house/opponents.h"

using namespace quorvel::engine;
using namespace house_bench;
using Clock = std::chrono::steady_clock;

namespace {

// Counted from the start position, so the 2 to 4 plies of the random opening are part of the 200.
constexpr int k_open_ply = 200;

struct Settings {
    int games = 100;
    std::int64_t movetime_ms = 1000;
    // hardware_concurrency() may return 0 when the count is unknown; the max keeps at least one
    // thread.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
};

// A player: the move for a position, given the hashes of the game's earlier
// positions and the game's random numbers.
using Earlier = std::vector<std::uint64_t>;
using Chooser = std::function<Move(const Position&, const Earlier&, std::mt19937_64&)>;

// Shared by the threads of all games. Only choosers made by house() raise it, so the opponents'
// replies and the speed test in main leave it alone.
std::atomic<std::int64_t> g_longest_reply_ms {0};

// Makes a chooser for one level. The limits are copied into the lambda, so it does not depend on
// `settings` afterwards. The time from the command line replaces the limit at the top level only;
// other levels keep what level_limits gives them.
Chooser house(const Settings& settings, int level) {
    SearchLimits limits = level_limits(level);
    if (level == k_top_level) limits.movetime_ms = settings.movetime_ms;
    return [limits, level](const Position& p, const Earlier& earlier, std::mt19937_64& random) {
        const auto start = Clock::now();
        const SearchResult result = best_move(p, limits, level, random(), earlier);
        const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::int64_t longest = g_longest_reply_ms.load();
        // Raises the shared maximum without a lock. When another thread changes it first, the
        // failed exchange loads the new value into `longest`, and the loop ends once that is at
        // least `ms`.
        while (ms > longest && !g_longest_reply_ms.compare_exchange_weak(longest, ms)) {
        }
        return result.move;
    };
}

// +1 black won, -1 red won, 0 drawn; `open` when ply 200 came first.
struct Outcome {
    int black_score = 0;
    bool open = false;
};

// Plays on from `p`, with `ply` already played. A side that has no legal move loses, so a score of
// 0 comes only from a game still open at the limit; repetition does not end a game here.
Outcome play_game(Position p, int ply, const Chooser& black, const Chooser& red, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Earlier earlier;
    for (; ply < k_open_ply; ++ply) {
        if (legal_moves(p).empty()) return {p.to_move == Side::black ? -1 : 1, false};
        const Move move = (p.to_move == Side::black ? black : red)(p, earlier, random);
        // The hash goes in after the move is chosen, so the chooser sees the positions before the
        // current one but not the current one itself.
        earlier.push_back(p.hash);
        p = play(p, move);
    }
    // Three men and a king against four men is 9 to 8, a lead of 1 and so a draw; one man more for
    // black makes it 3 and a win.
    const int lead = material(p, Side::black);
    return {lead >= 2 ? 1 : lead <= -2 ? -1 : 0, true};
}

struct Tally {
    // `open` overlaps the other three: a game judged at the limit is also counted as won, drawn or
    // lost, which is why games() leaves it out.
    int won = 0, drawn = 0, lost = 0, open = 0;
    double points() const { return won + drawn / 2.0; }
    int games() const { return won + drawn + lost; }
};

// Runs the jobs on the threads.
void run_all(const std::vector<std::function<void()>>& jobs, int threads) {
    // Each thread takes the next index until none is left, so every job runs once and long games
    // do not hold up the other threads.
    std::atomic<std::size_t> next {0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) jobs[i]();
        });
    // The jobs hold references to their caller's locals, so all threads must have finished before
    // this returns.
    for (auto& thread : pool) thread.join();
}

// `pairs` pairs of games of `first` against `second`, each pair from one
// random opening with the colours swapped; the tally is `first`'s.
Tally match(const Chooser& first, const Chooser& second, int pairs, std::uint64_t seed, int threads) {
    Tally tally;
    std::mutex lock;
    std::vector<std::function<void()>> jobs;
    for (int pair = 0; pair < pairs; ++pair)
        for (int colour = 0; colour < 2; ++colour)
            jobs.push_back([&, pair, colour] {
                // The seed depends on the pair and not on the colour, so both games of a pair get
                // the same opening. With seed 2, pair 5 gives 2000011 for either colour.
                std::mt19937_64 random(seed * 1000003 + static_cast<std::uint64_t>(pair));
                Position p = start_position();
                const int plies = 2 + static_cast<int>(random() % 3);
                int ply = 0;
                // random_move picks by remainder from the list of moves, so it must not be called
                // when the list is empty.
                for (; ply < plies && !legal_moves(p).empty(); ++ply) p = play(p, random_move(p, random));
                const bool first_black = colour == 0;
                const Outcome o = play_game(p, ply, first_black ? first : second, first_black ? second : first,
                                            random() + static_cast<std::uint64_t>(colour));
                // Turns black's score into the first player's: when `first` has red, a black_score
                // of -1 counts as +1.
                const int score = first_black ? o.black_score : -o.black_score;
                // Taken only after the game is over, so the threads wait for each other just for
                // the count.
                std::lock_guard<std::mutex> guard(lock);
                (score > 0 ? tally.won : score < 0 ? tally.lost : tally.drawn)++;
                tally.open += o.open;
            });
    run_all(jobs, threads);
    return tally;
}

// Kings on random squares, `strong` for the side to move against `weak`.
Position kings_placement(std::mt19937_64& random, int strong, int weak) {
    // A square that is already occupied adds no new bit, so the loops draw again until the counts
    // are right and the two sides share no square.
    Position p;
    while (count(p.black) < strong) p.black |= bit(static_cast<int>(random() % 32));
    while (count(p.red) < weak) p.red |= bit(static_cast<int>(random() % 32)) & ~p.black;
    p.kings = p.black | p.red;
    p.to_move = Side::black;
    // The bits were set directly, without play(), so the hash has to be worked out before the
    // position is used.
    rehash(p);
    return p;
}

struct Endings {
    int won = 0, placements = 0, drawn_by_table = 0;
};

// The house plays both sides; the strong side must win within 100 plies.
Endings endings(const Settings& settings, int strong, int weak, int placements) {
    Endings result;
    std::mutex lock;
    const Chooser player = house(settings, k_top_level);
    std::vector<std::function<void()>> jobs;
    for (int n = 0; n < placements; ++n)
        jobs.push_back([&, n] {
            // Fixed seeds give the same placements in each run: 10200 + n for two kings against
            // one, 20300 + n for three against two.
            std::mt19937_64 random(static_cast<std::uint64_t>(strong * 100 + weak * 10000 + n));
            Position p = kings_placement(random, strong, weak);
            // Probed before the first move, because `p` changes during play. Any value other than
            // a win for the strong side, which is to move, counts as drawn.
            const bool table_draw = probe_endgame(p).kind != EndgameValue::Kind::win;
            bool won = false;
            Earlier earlier;
            for (int ply = 0; ply < 100; ++ply) {
                if (legal_moves(p).empty()) {
                    // Black is the strong side, so it has won when red is the one left without a
                    // move.
                    won = p.to_move == Side::red;
                    break;
                }
                const Move move = player(p, earlier, random);
                earlier.push_back(p.hash);
                p = play(p, move);
            }
            std::lock_guard<std::mutex> guard(lock);
            ++result.placements;
            result.won += won;
            result.drawn_by_table += table_draw;
        });
    run_all(jobs, settings.threads);
    return result;
}

// Six won, two drawn and two lost are 7 points of 10 and print as "+6 =2 -2 (70% of the points)".
// With no games the share is 0 rather than a division by zero.
std::string tally_text(const Tally& t) {
    char text[120];
    std::snprintf(text, sizeof text, "+%d =%d -%d (%.0f%% of the points)", t.won, t.drawn, t.lost,
                  t.games() ? 100.0 * t.points() / t.games() : 0.0);
    return text;
}

void row(const char* figure, const std::string& measured, const char* goal, const std::string& baseline = "") {
    std::printf("%-44s %-34s %-28s %s\n", figure, measured.c_str(), goal, baseline.c_str());
}

// Options come as a name and a value. atoi gives 0 for text that is no number, and the max raises
// that to the minimum; at least 2 games means at least one pair in each match.
Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--games")) s.games = std::max(2, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--movetime")) s.movetime_ms = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--threads")) s.threads = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: %s [--games N] [--movetime MS] [--threads N]\n", argv[0]);
            std::exit(2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const Settings s = parse(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it is measured
    const auto t0 = Clock::now();
    // Built and timed by itself before any search, so that the cost does not fall on the first
    // reply that is measured.
    prepare_endgame_tables();
    const double table_s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("house benchmark: level 10 at %lld ms a reply, %d games a match (of 100), %d threads; "
                "endgame tables built in %.2f s\n\n",
                static_cast<long long>(s.movetime_ms), s.games, s.threads, table_s);

    // Search speed first, on an idle machine.
    SearchLimits one_second;
    one_second.movetime_ms = 1000;
    const SearchResult start = best_move(start_position(), one_second);
    // The counter belongs to the thread. The matches run plain_move on pool threads, so the main
    // thread's count still holds just this one search when it is printed near the end.
    plain_nodes = 0;
    const auto p0 = Clock::now();
    plain_move(start_position(), 8);
    const double plain_s = std::chrono::duration<double>(Clock::now() - p0).count();

    const Chooser top = house(s, k_top_level);
    const Chooser random_player = [](const Position& p, const Earlier&, std::mt19937_64& r) {
        return random_move(p, r);
    };
    const Chooser greedy = [](const Position& p, const Earlier&, std::mt19937_64& r) { return greedy_move(p, r); };
    const Chooser depth4 = [](const Position& p, const Earlier&, std::mt19937_64&) { return plain_move(p, 4); };
    const Chooser depth8 = [](const Position& p, const Earlier&, std::mt19937_64&) { return plain_move(p, 8); };
    // Rounded down to whole pairs: 101 games would give 50 pairs, 100 games.
    const int pairs = s.games / 2;
    // The full run of 100 gives 20 pairs, 40 games; small values of --games would round to 0,
    // hence the minimum of one.
    const int level1_pairs = std::max(1, s.games * 40 / 100 / 2);
    const int placements = std::max(1, s.games / 5);

    std::printf("%-44s %-34s %-28s %s\n", "figure", "house", "goal", "baseline, same run");
    const Tally vs_random = match(top, random_player, pairs, 1, s.threads);
    // The same seed as the house's match, so the baseline meets the same openings.
    const Tally greedy_vs_random = match(greedy, random_player, pairs, 1, s.threads);
    row("against random", tally_text(vs_random), "all won", "greedy: " + tally_text(greedy_vs_random));
    const Tally vs_greedy = match(top, greedy, pairs, 2, s.threads);
    const Tally d4_vs_greedy = match(depth4, greedy, pairs, 2, s.threads);
    row("against greedy", tally_text(vs_greedy), "all won", "depth 4: " + tally_text(d4_vs_greedy));
    const Tally vs_depth4 = match(top, depth4, pairs, 3, s.threads);
    const Tally d8_vs_d4 = match(depth8, depth4, pairs, 3, s.threads);
    row("against depth 4", tally_text(vs_depth4), "no game lost", "depth 8: " + tally_text(d8_vs_d4));
    const Tally vs_depth8 = match(top, depth8, pairs, 4, s.threads);
    row("against depth 8", tally_text(vs_depth8), ">= 80% of the points");
    // Only the house's matches are summed; the baselines are left out.
    const int games = vs_random.games() + vs_greedy.games() + vs_depth4.games() + vs_depth8.games();
    const int open = vs_random.open + vs_greedy.open + vs_depth4.open + vs_depth8.open;
    char text[160];
    std::snprintf(text, sizeof text, "%.1f%% (%d of %d)", 100.0 * open / games, open, games);
    row("open at ply 200, those four matches", text, "<= 5%");

    for (const auto& [strong, weak] : {std::pair {2, 1}, std::pair {3, 2}}) {
        const Endings e = endings(s, strong, weak, placements);
        std::snprintf(text, sizeof text, "%d of %d won (%d drawn by the table)", e.won, e.placements,
                      e.drawn_by_table);
        const std::string name = std::to_string(strong) + " kings against " + std::to_string(weak) + ", in 100 plies";
        row(name.c_str(), text, "every one won");
    }

    // Read before the level 1 match below, whose replies would raise the same maximum.
    std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(g_longest_reply_ms.load()));
    char goal[64];
    std::snprintf(goal, sizeof goal, "<= %lld ms + 10", static_cast<long long>(s.movetime_ms));
    row("longest reply at level 10", text, goal);
    // Nodes over seconds, then in millions: 4000000 nodes in 1000 ms print as 4.00.
    std::snprintf(text, sizeof text, "%.2f M nodes/s, depth %d", start.nodes / (start.ms / 1000.0) / 1e6,
                  start.depth);
    char plain[120];
    std::snprintf(plain, sizeof plain, "depth 8 searcher: %.2f M nodes/s, depth 8 in %.0f ms",
                  plain_nodes / plain_s / 1e6, plain_s * 1000);
    row("start position, 1 s, one core", text, ">= 3 M nodes/s, depth >= 10", plain);
    const Tally level1 = match(house(s, 1), greedy, level1_pairs, 5, s.threads);
    std::snprintf(text, sizeof text, "lost %d of %d (+%d =%d)", level1.lost, level1.games(), level1.won, level1.drawn);
    row("level 1 against greedy", text, "loses >= 1/4");
    std::printf("\nran %.0f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
    return 0;
}
