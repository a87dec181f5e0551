// Whole leagues in one process, through a mailer that loses, duplicates,
// delays and reorders packet files (seeded), while boards crash in their
// syncs at the data file's commit or between it and the league's state.
// The transport's runs: 3 and then 20 boards in a star, every board sending
// a run of actions to every other board, to a game side that stands in for
// the data file (it keeps the actions it committed and refuses a gap); at
// the end every board has applied every action sent to it exactly once and
// in order, no packet waits for an answer and none is held. The games'
// runs: the boards' players play hundreds of real games to their end
// through the data file, each crashed board opened again from its files.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "league/data_side.h"
#include "league/league_fixture.h"
#include "league/league_games.h"
#include "league/sync.h"
#include "support/fake_platform.h"

namespace quorvel::testing {
namespace {

using namespace league;

struct Crash {};

// Where the runs keep their boards: in memory where the machine has a tmpfs
// at /dev/shm, since they check what is applied, not what outlives a power
// cut, and the disk's waits for each sync would take most of their time.
std::string boards_folder() { return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"; }

// A board's games as its data file would keep them.
struct Games {
    std::map<std::string, std::vector<Action>> committed; // by game
    std::map<std::string, std::vector<Action>> pending;   // in the open action
    bool recovering = false; // a crash came after the last commit: its actions come again
    int replays = 0;         // applied again although no crash explains it
    int gaps = 0;            // an action past the next place
    int crashes = 0;
};

struct Chances {
    double loss = 0.1, duplicate = 0.1, crash_before_commit = 0.03, crash_after_commit = 0.03;
    int most_delay = 4; // rounds
};

GameSide game_side(Games& games, std::mt19937& random, const Chances& chances) {
    GameSide side;
    side.apply = [&games](const Action& action) {
        const std::size_t had = games.committed[action.game].size() + games.pending[action.game].size();
        if (action.place <= static_cast<std::int64_t>(had)) {
            games.replays += !games.recovering;
            return Applied::applied;
        }
        if (action.place > static_cast<std::int64_t>(had) + 1) {
            ++games.gaps;
            return Applied::refused_illegal;
        }
        games.pending[action.game].push_back(action);
        return Applied::applied;
    };
    side.commit = [&games, &random, chances] {
        std::uniform_real_distribution<double> chance(0, 1);
        if (chance(random) < chances.crash_before_commit) {
            games.pending.clear();
            ++games.crashes;
            throw Crash {};
        }
        for (auto& [game, actions] : games.pending)
            games.committed[game].insert(games.committed[game].end(), actions.begin(), actions.end());
        games.pending.clear();
        if (chance(random) < chances.crash_after_commit) {
            games.recovering = true;
            ++games.crashes;
            throw Crash {};
        }
    };
    return side;
}

// A packet file on the wire between an outbox and an inbox.
struct InFlight {
    int due = 0;
    std::string inbox;
    std::string name;
    std::string text;
};

// Takes every packet file from the outbox; each is lost, or comes once or
// twice, after a delay of its own.
void pick_up(const std::string& outbox, const std::string& inbox, int round, std::mt19937& random,
             const Chances& chances, std::vector<InFlight>& wire) {
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> delay(0, chances.most_delay);
    for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
        const std::string name = entry.path().filename();
        if (name[0] == '.') continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove(entry.path());
        if (chance(random) < chances.loss) continue;
        const int copies = chance(random) < chances.duplicate ? 2 : 1;
        for (int c = 0; c < copies; ++c) wire.push_back({round + delay(random), inbox, name, text});
    }
}

void deliver(int round, std::vector<InFlight>& wire) {
    std::erase_if(wire, [round](const InFlight& packet) {
        if (packet.due > round) return false;
        const std::string path = packet.inbox + "/" + packet.name;
        if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << packet.text;
        return true;
    });
}

// The mailer's round: every board's outbox picked up, what is due delivered.
void mail_round(const std::vector<LeagueBoard>& boards, int round, std::mt19937& random, const Chances& chances,
                std::vector<InFlight>& wire) {
    for (std::size_t n = 1; n < boards.size(); ++n) {
        pick_up(boards[n].directory + "out", boards[0].directory + "from-" + boards[n].board.tag, round, random,
                chances, wire);
        pick_up(boards[0].directory + "to-" + boards[n].board.tag, boards[n].directory + "in", round, random,
                chances, wire);
    }
    deliver(round, wire);
}

void play_league(int board_count, int actions_per_pair, unsigned seed, const Chances& chances = {}) {
    TempDir dir(boards_folder());
    const std::vector<LeagueBoard> boards = lay_out_star(dir, board_count);
    std::mt19937 random(seed);
    std::vector<Games> games(boards.size());
    std::vector<GameSide> sides;
    for (Games& g : games) sides.push_back(game_side(g, random, chances));
    // What each board has made so far, as its data file would hold it: the
    // places of its game with every other board.
    std::vector<std::vector<int>> made(boards.size(), std::vector<int>(boards.size(), 0));
    std::vector<InFlight> wire;
    std::int64_t now = 1800000000;
    const int total = board_count * (board_count - 1) * actions_per_pair;
    int made_total = 0;
    std::uniform_int_distribution<std::size_t> any_board(0, boards.size() - 1);
    int round = 0;
    for (; round < 5000; ++round, now += 3 * 3600) {
        // Each board makes a few actions in games of its own...
        for (std::size_t from = 0; from < boards.size() && made_total < total; ++from)
            for (int tries = 0; tries < 3; ++tries) {
                const std::size_t to = any_board(random);
                if (to == from || made[from][to] == actions_per_pair) continue;
                ++made[from][to];
                ++made_total;
            }
        // ...and syncs, first handing the league every action it made (the
        // league lets those it has queued be).
        for (std::size_t n = 0; n < boards.size(); ++n) {
            LeagueState state = state_of(boards[n]);
            for (std::size_t to = 0; to < boards.size(); ++to)
                for (int place = 1; place <= made[n][to]; ++place)
                    ASSERT_EQ(queue_action(state, test_action(boards[n], boards[to], place)), "");
            try {
                const SyncReport report = sync(boards[n].directory, state, sides[n], now);
                ASSERT_EQ(report.problems, "");
                ASSERT_EQ(report.refused, 0);
                games[n].recovering = false;
            } catch (const Crash&) {
            }
        }
        mail_round(boards, round, random, chances, wire);
        bool done = made_total == total && wire.empty();
        for (std::size_t n = 0; n < boards.size() && done; ++n)
            for (const Link& link : state_of(boards[n]).links)
                done = done && link.waiting.empty() && link.held.empty() && !link.ack_owed;
        if (done) break;
    }
    ASSERT_LT(round, 5000) << "the league never came to rest";
    int crashes = 0;
    for (std::size_t to = 0; to < boards.size(); ++to) {
        const Games& board_games = games[to];
        EXPECT_EQ(board_games.replays, 0) << boards[to].board.tag;
        EXPECT_EQ(board_games.gaps, 0) << boards[to].board.tag;
        crashes += board_games.crashes;
        for (std::size_t from = 0; from < boards.size(); ++from) {
            if (from == to) continue;
            const std::string game = boards[from].board.tag + "-" + boards[to].board.tag;
            const auto found = board_games.committed.find(game);
            std::vector<Action> expected;
            for (int place = 1; place <= actions_per_pair; ++place)
                expected.push_back(test_action(boards[from], boards[to], place));
            ASSERT_NE(found, board_games.committed.end()) << game;
            EXPECT_EQ(found->second, expected) << game;
        }
    }
    EXPECT_GT(crashes, 0) << "the seed gave no crash: the test shows less than it says";
}

// The text of a logged action without what only its maker knew.
std::string logged_text(const Logged& logged) {
    nlohmann::json text = nlohmann::json::parse(logged.text);
    text.erase("seen");
    return std::to_string(logged.place) + " " + text.dump() + " " + logged.position;
}

std::string mirrored(const std::string& result) {
    return result == "won" ? "lost" : result == "lost" ? "won" : result;
}

// Rounds of three hours the games' runs may take: a few times what they need.
constexpr int k_most_rounds = 4000;

struct Played {
    int games = 0;    // league games both boards saw to their end
    int finished = 0; // of them played to a result
    int moves = 0;
    int crashes = 0;
};

// Where a round is killed: before the game side's commit stands (the data
// file's action and the ledger written with it fall, as the journal's
// rollback leaves them), or after it (both stand), before the league's
// state is saved.
enum class Kill { before_commit, after_commit };

// The steps of league::league_round, the game side's commit killed where
// `kill` says.
void killed_round(datafile::Store& store, const LeagueBoard& board, std::int64_t now, Kill kill) {
    try {
        LeagueState state = state_of(board);
        league::DataSide side {store, board.directory, state, {}, now, {}, {}, {}};
        side.unit.emplace(store);
        ASSERT_EQ(league::hand_out(side), "");
        GameSide game = league::data_game_side(side);
        const auto commit = game.commit;
        game.commit = [&] {
            if (kill == Kill::after_commit) commit();
            throw Crash {};
        };
        sync(board.directory, state, game, now);
        FAIL() << "the round was not killed";
    } catch (const Crash&) {
    }
}

// Players of every board play real games through the lossy mailer until
// `target` challenges have been made and every game has ended, while the
// boards' rounds are killed (seeded) at their commit or after it, each
// board then opened again from its files; then both boards of each game
// hold the same actions, positions and mirrored results, every player's
// figures count each of his games once, nothing was refused, and every data
// file passes check.
Played play_real_games(int board_count, int players, int target, unsigned seed, const Chances& chances,
                       const Habits& habits = {}) {
    TempDir dir(boards_folder());
    const std::vector<LeagueBoard> boards = lay_out_star(dir, board_count);
    add_players(boards, players);
    FakePlatform fake; // the clock: three hours a round, so that a lost packet goes again within a few
    platform::install(&fake);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<InFlight> wire;
    Played played;
    int challenges = 0;
    int round = 0;
    std::int64_t now = 1800000000;
    int refused = 0;
    // A visit's round; false when it was killed.
    const auto league_round_here = [&](datafile::Store& store, const LeagueBoard& board) {
        const double odds = chance(random);
        if (odds < chances.crash_before_commit + chances.crash_after_commit) {
            ++played.crashes;
            killed_round(store, board, now, odds < chances.crash_before_commit ? Kill::before_commit : Kill::after_commit);
            return false;
        }
        const league::RoundResult result = league::league_round(store, board.directory, now);
        EXPECT_EQ(result.fault, "");
        EXPECT_EQ(result.report.problems, "");
        refused += result.report.refused;
        return true;
    };
    for (; round < k_most_rounds; ++round, now += 3 * 3600) {
        fake.wall = now;
        for (const LeagueBoard& board : boards) {
            BoardFile file(board);
            if (!league_round_here(file.store, board)) continue; // the visit died with it
            const std::vector<int> remote = remote_players(file.store);
            for (int record : local_players(file.store)) {
                play_slots(file.store, record, random, habits);
                if (challenges < target && challenge_someone(file.store, record, remote, random, habits)) ++challenges;
            }
            league_round_here(file.store, board);
        }
        mail_round(boards, round, random, chances, wire);
        if (challenges < target || !wire.empty()) continue;
        bool done = true;
        for (std::size_t n = 0; n < boards.size() && done; ++n) {
            for (const Link& link : state_of(boards[n]).links)
                done = done && link.waiting.empty() && link.held.empty() && !link.ack_owed;
            for (const league::LeagueGame& game : ledger_of(boards[n]).games)
                done = done && game.stage == league::GameStage::ended;
        }
        if (done) break;
    }
    platform::install(nullptr);
    EXPECT_LT(round, k_most_rounds) << "the league never came to rest";
    EXPECT_EQ(refused, 0);
    EXPECT_GT(played.crashes, 0) << "the seed gave no crash: the test shows less than it says";
    std::map<std::string, league::LeagueGame> seen;
    for (const LeagueBoard& board : boards) {
        EXPECT_EQ(file_faults(board), std::vector<std::string> {}) << board.board.tag;
        const league::Ledger ledger = ledger_of(board);
        std::map<std::string, std::array<int, 3>> results; // won, lost, drawn by local player
        for (const league::LeagueGame& game : ledger.games) {
            EXPECT_EQ(game.ended_by, "") << game.id << " on " << board.board.tag;
            if (game.result == "won" || game.result == "lost" || game.result == "drawn")
                ++results[game.local_player][game.result == "won" ? 0 : game.result == "lost" ? 1 : 2];
            const auto other = seen.find(game.id);
            if (other == seen.end()) {
                seen[game.id] = game;
                continue;
            }
            std::vector<std::string> mine, theirs;
            for (const Logged& logged : game.actions) mine.push_back(logged_text(logged));
            for (const Logged& logged : other->second.actions) theirs.push_back(logged_text(logged));
            EXPECT_EQ(mine, theirs) << game.id;
            EXPECT_EQ(game.result, mirrored(other->second.result)) << game.id;
            EXPECT_EQ(game.messages_out, other->second.messages_in) << game.id;
            ++played.games;
            played.finished += game.result == "won" || game.result == "lost" || game.result == "drawn";
            for (const Logged& logged : game.actions) played.moves += logged.text.find("\"move\"") != std::string::npos;
        }
        // Each game's end counted once in its player's record.
        BoardFile file(board);
        for (int record : local_players(file.store)) {
            PlayerRecord player {};
            file.store.read(record, player);
            const std::string id = std::string(player.name) + "@" + board.board.tag;
            const std::array<int, 3> counted = results[id];
            EXPECT_EQ((std::array<int, 3> {player.games_won, player.games_lost, player.games_drawn}), counted) << id;
        }
    }
    EXPECT_EQ(played.games * 2, static_cast<int>(seen.size()) + played.games) << "a game is on one board only";
    return played;
}

TEST(LeagueGames, ThreeBoardsPlayHundredsOfGamesToTheSameEndOnBothBoards) {
    const Played played = play_real_games(3, 10, 120, 4, {.loss = 0.1, .duplicate = 0.1});
    EXPECT_GE(played.finished, 90);
    EXPECT_GT(played.moves, 2000);
}

TEST(LeagueGames, TwentyBoardsOfTenPlayersPlayToTheSameEndOnBothBoards) {
    const Played played = play_real_games(20, 10, 200, 5, {.loss = 0.1, .duplicate = 0.1}, {.resign_after = 24});
    EXPECT_GE(played.finished, 150);
}

TEST(LeagueSimulation, ThreeBoardsApplyEveryActionOnceInOrder) { play_league(3, 40, 1); }

TEST(LeagueSimulation, TwentyBoardsApplyEveryActionOnceInOrder) { play_league(20, 4, 2); }

TEST(LeagueSimulation, AMailerThatLosesHalfStillGetsEverythingThroughInTheEnd) {
    play_league(3, 10, 3, {.loss = 0.5, .duplicate = 0.3, .crash_before_commit = 0.05, .crash_after_commit = 0.05});
}

} // namespace
} // namespace quorvel::testing
