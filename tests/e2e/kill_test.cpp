// The built program killed at every step of its writes. A workload of five
// visits (an upgrade and a move; a move, a message and a challenge; an
// accepted challenge that recycles an expired game; a delivered message and
// a resignation; the sysop deleting a player) runs once to learn the file at
// every prompt. Then each visit runs again from the file it started with and
// is killed with SIGKILL before its first, second, third ... write, sync,
// removal or rename, until it ends by itself. After each kill the file, with
// its journal rolled back as the layout says, must be sound and equal to the
// file at the prompt before the action or at the prompt after it; the next
// start, killed in turn at every step of its recovery, must end in the same
// state; and once a visit has run, no journal and no temporary file is left.
// Files are compared without their time stamps: the runs happen at other
// seconds. The activity log holds no move that the file does not.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "datafile/data_file_fixture.h"
#include "game/rules.h"
#include "support/door_setup.h"
#include "support/file_check.h"
#include "support/pty_process.h"
#include "support/scripted_visit.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_ann = 1, k_bob = 2, k_cid = 3, k_zed = 7, k_sam = 9;

// Zed has nothing to do: his visit reads everything at the start and
// writes his record unchanged, so it shows the file a start leaves.
const Visitor k_bystander = {k_zed, "Zed", 10, {{"Your Selection ?", "q"}}};

const std::vector<Visitor> k_workload = {
    {k_bob, "Bob", 10,
     {{"Your Selection ?", "t"},
      {"(Q)uit ", "m"},
      {"Move from : ", "c3d4"},
      {"Is this move OK? (Y/N) ", "y"},
      {"(Q)uit ", "q"},
      {"Your Selection ?", "q"}}},
    {k_ann, "Ann", 10,
     {{"Your Selection ?", "t"},
      {"(Q)uit ", "m"},
      {"Move from : ", "c3d4"},
      {"Is this move OK? (Y/N) ", "y"},
      {"(Q)uit ", "n"},
      {"(Q)uit", "s"},
      {"blank line when finished", "good luck\r\r"},
      {"Spacebar to continue", " "},
      {"(Q)uit", "q"},
      {"(Q)uit ", "q"},
      {"Your Selection ?", "c"},
      {"Your Selection ?", "c"},
      {"like to challenge?", "cid\r"},
      {"Challenge (Y/N/Q)", "y"},
      {"I'll play red", ""}, // an item of the colour menu: its prompt follows
      {"Your Selection ?", "r"},
      {"Your Selection ?", "q"},
      {"Your Selection ?", "q"}}},
    {k_cid, "Cid", 10,
     {{"Accept the challenge ?", "y"}, {"Your Selection ?", "q"}, {"Your Selection ?", "q"}}},
    {k_bob, "Bob", 10,
     {{"Your Selection ?", "t"},
      {"Spacebar to continue", " "},
      {"(Q)uit ", "s"},
      {"(Y/N) ", "y"},
      {"(Q)uit ", "q"},
      {"Your Selection ?", "q"}}},
    {k_sam, "Sam", 255,
     {{"Your Selection ?", "s"},
      {"Your Selection ?", "d"},
      {"like to delete?", "cid\r"},
      {"Delete (Y/N/Q)", "y"},
      {"Your Selection ?", "q"},
      {"Your Selection ?", "q"}}},
};

// Ann (red) and Bob (black) at the start of a game; an expired game of two
// players long gone, with a move block and a note; a released record; an
// older version, so that the first visit upgrades the file.
std::string workload_file() {
    const auto now = static_cast<StoredTime>(std::time(nullptr));
    FileBuilder file;
    file.header.file_version = 14;
    for (auto [number, name] : {std::pair {k_ann, "Ann"}, std::pair {k_bob, "Bob"}, std::pair {k_cid, "Cid"},
                                std::pair {k_zed, "Zed"}, std::pair {k_sam, "Sam"}}) {
        PlayerRecord player = make_player(number, name);
        player.last_on = now;
        player.blink_delay = 0;
        if (number == k_ann || number == k_bob) player.slots[0] = 6;
        file.add(player);
    }
    GameRecord game = make_game(1);
    game.red_number = k_ann;
    game.black_number = k_bob;
    game.started_time = now;
    game.stamp_time = now;
    checkers::set_start_position(game.board);
    file.add(game);
    GameRecord expired = make_game(2, true, now - 30 * 86400);
    expired.red_number = 50;
    expired.black_number = 51;
    expired.first_move_record = 8;
    expired.move_count = 8;
    expired.note_chains[2] = 9;
    file.add(expired);
    file.add(make_moves());
    file.add(make_note(7, 2, "a note of the expired game"));
    file.add(make_free());
    return file.bytes();
}

constexpr int k_killed = 128 + SIGKILL;

// A program directory holding `file` (and `journal`, when not empty).
void lay_out(const TempDir& dir, const std::string& file, const std::string& journal = "") {
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    dir.write("QUORVEL.DAT", file);
    if (!journal.empty()) dir.write("quorvel.jnl", journal);
}

std::string journal_in(const TempDir& dir) { return dir.exists("quorvel.jnl") ? dir.read("quorvel.jnl") : ""; }

// Names in the directory besides the program, the door file, the data file
// and the error log.
std::vector<std::string> leftovers(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename();
        if (name != "quorvel" && name != "chain.txt" && name != "QUORVEL.DAT" && name != "quorvel.er1" &&
            name != "quorvel.log")
            names.push_back(name);
    }
    return names;
}

std::int16_t version_of(const std::string& file) { return record_at<HeaderRecord>(file, 0).file_version; }

// The moves of Ann and Bob's game (record 6), and the lines of moves the
// activity log holds.
int moves_of(const std::string& file) { return record_at<GameRecord>(file, 6).move_count; }
int logged_moves(const TempDir& dir) {
    const std::string log = dir.exists("quorvel.log") ? dir.read("quorvel.log") : "";
    int lines = 0;
    for (std::size_t at = log.find("): move "); at != std::string::npos; at = log.find("): move ", at + 1)) ++lines;
    return lines;
}

// The kill points of one visit of the workload.
void kill_through(std::size_t v, const std::string& start, const std::vector<std::string>& at_prompts,
                  const std::string& end) {
    const Visitor& visitor = k_workload[v];
    for (int n = 1;; ++n) {
        const std::string where =
            visitor.name + " (visit " + std::to_string(v + 1) + ") killed at " + std::to_string(n);
        TempDir dir;
        lay_out(dir, start);
        const Outcome killed = play(dir, visitor, n, false);
        if (killed.status == 0) break; // fewer changes than n: the visit is through
        ASSERT_EQ(killed.status, k_killed) << where;
        const std::string file = dir.read("QUORVEL.DAT");
        const std::string journal = journal_in(dir);
        const std::string expected = rolled_back(file, journal);
        EXPECT_EQ(file_problems(expected), std::vector<std::string> {}) << where;
        const std::size_t k = killed.answered;
        const std::string before = without_times(k == 0 ? start : at_prompts[k - 1]);
        const std::string after = without_times(k < at_prompts.size() ? at_prompts[k] : end);
        EXPECT_TRUE(without_times(expected) == before || without_times(expected) == after)
            << where << ", after " << k << " prompts";
        // The log never tells a move that the rollback took back (a kill
        // between the commit and the log's write may leave one untold).
        EXPECT_LE(logged_moves(dir), moves_of(expected) - moves_of(start)) << where;

        const bool hot = journal_kind(journal, file) == JournalKind::hot;
        // The next start, itself killed at every step until its recovery is done.
        for (int m = 1; hot; ++m) {
            TempDir again;
            lay_out(again, file, journal);
            const Outcome recovering = play(again, k_bystander, m, false);
            const std::string left = again.read("QUORVEL.DAT");
            const std::string left_journal = journal_in(again);
            EXPECT_TRUE(without_times(rolled_back(left, left_journal)) == without_times(expected))
                << where << ", recovery killed at " << m;
            if (recovering.status == 0 || journal_kind(left_journal, left) != JournalKind::hot) break;
        }

        const Outcome next = play(dir, k_bystander, 0, false);
        EXPECT_EQ(next.status, 0) << where;
        const std::string recovered = dir.read("QUORVEL.DAT");
        EXPECT_EQ(file_problems(recovered), std::vector<std::string> {}) << where;
        if (version_of(expected) == k_current_version) {
            EXPECT_TRUE(without_times(recovered) == without_times(expected)) << where;
        }
        EXPECT_EQ(leftovers(dir), std::vector<std::string> {}) << where;
        const std::string log = dir.exists("quorvel.er1") ? dir.read("quorvel.er1") : "";
        EXPECT_EQ(log.find("An interrupted action was rolled back") != std::string::npos, hot) << where << "\n" << log;
    }
}

TEST(KilledAnywhere, EveryKillLeavesTheFileAsItWasBeforeOrAfterTheAction) {
    // The workload once, learning the file at every prompt.
    TempDir reference;
    lay_out(reference, workload_file());
    std::vector<std::string> starts;
    std::vector<std::vector<std::string>> at_prompts;
    for (const Visitor& visitor : k_workload) {
        starts.push_back(reference.read("QUORVEL.DAT"));
        Outcome outcome = play(reference, visitor, 0, true);
        ASSERT_EQ(outcome.status, 0) << visitor.name;
        ASSERT_EQ(outcome.answered, visitor.steps.size()) << visitor.name;
        at_prompts.push_back(outcome.at_prompts);
    }
    starts.push_back(reference.read("QUORVEL.DAT"));
    const std::string& last = starts.back();
    ASSERT_EQ(file_problems(last), std::vector<std::string> {});
    EXPECT_EQ(version_of(last), k_current_version);
    for (int n = 1; n < static_cast<int>(last.size() / 128); ++n) {
        const auto record = record_at<AnyRecord>(last, n);
        if (record.record_type == type_player) {
            EXPECT_NE(record_at<PlayerRecord>(last, n).user_number, k_cid) << "the sysop deleted Cid";
        }
    }
    EXPECT_EQ(leftovers(reference), std::vector<std::string> {});

    std::vector<std::thread> visits;
    for (std::size_t v = 0; v < k_workload.size(); ++v)
        visits.emplace_back([&, v] { kill_through(v, starts[v], at_prompts[v], starts[v + 1]); });
    for (auto& visit : visits) visit.join();
}

TEST(KilledAnywhere, AFileKilledWhileItIsMadeIsThereWholeOrNotAtAll) {
    // The log-on notices make a missing file, without a visit around it.
    Caller caller;
    std::vector<std::thread> runs;
    for (int n = 1; n <= 6; ++n) {
        runs.emplace_back([n, caller] {
            TempDir dir;
            std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
            dir.write("chain.txt", chain_text(caller));
            Pty console;
            ProgramProcess made(dir.file("quorvel"), {"-M", dir.file("chain.txt")}, console,
                                {{"QUORVEL_KILL_AT", std::to_string(n)}});
            const int status = made.wait(20000);
            EXPECT_TRUE(status == k_killed || status == 0) << n;
            if (dir.exists("QUORVEL.DAT")) {
                const std::string file = dir.read("QUORVEL.DAT");
                EXPECT_EQ(file.size(), 128u) << n;
                EXPECT_EQ(file_problems(file), std::vector<std::string> {}) << n;
            }
            ProgramProcess next(dir.file("quorvel"), {"-M", dir.file("chain.txt")}, console);
            EXPECT_EQ(next.wait(20000), 0) << n;
            EXPECT_EQ(dir.read("QUORVEL.DAT").size(), 128u) << n;
            EXPECT_EQ(leftovers(dir), std::vector<std::string> {}) << n;
        });
    }
    for (auto& run : runs) run.join();
}

} // namespace
} // namespace quorvel
