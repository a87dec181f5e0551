// The built program killed at every change of the file system while a
// caller challenges the house player, which accepts in the same visit, and
// while he moves against it, and it replies: the caller's action and the
// house's answer are two actions, so a kill between them leaves the house
// with something to do, and the caller's next visit has it done at log-on.
// The endgame tables' file is there already, as after the board's first
// reply: the visits read it instead of building the tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "house/house_player.h"
#include "support/file_check.h"
#include "support/house_game.h"
#include "support/scripted_visit.h"
#include "support/tables_file.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_killed = 128 + SIGKILL;

// Whatever the game holds, it waits for Ann once the house is through.
const Visitor k_next_visit = {k_ann, "Ann", 10, {{"Your Selection ?", "q"}, {"Your Selection ?", "q"}}};

GameRecord game_of(const std::string& file) { return record_at<GameRecord>(file, 3); }

// The visit from `start`, killed before its nth change of the file system,
// in a directory of its own.
class KilledVisit {
public:
    KilledVisit(const std::string& start, const Visitor& visitor, int n) : where("killed at " + std::to_string(n)) {
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        dir.write("QUORVEL.DAT", start);
        add_tables_file(dir);
        status = play(dir, visitor, n, false).status;
        const std::string journal = dir.exists("quorvel.jnl") ? dir.read("quorvel.jnl") : "";
        left = rolled_back(dir.read("QUORVEL.DAT"), journal);
    }
    // The visit had fewer changes than n and ran through.
    bool ran_through() const { return status == 0; }
    // Killed, the file as the next start will roll it back to must be sound.
    void expect_killed_sound() const {
        EXPECT_EQ(status, k_killed) << where;
        EXPECT_EQ(file_problems(left), std::vector<std::string> {}) << where;
    }
    // The next visit, and the file it leaves, sound with no journal.
    std::string next(const Visitor& visitor) {
        EXPECT_EQ(play(dir, visitor, 0, false).status, 0) << where;
        const std::string after = dir.read("QUORVEL.DAT");
        EXPECT_EQ(file_problems(after), std::vector<std::string> {}) << where;
        EXPECT_FALSE(dir.exists("quorvel.jnl")) << where;
        return after;
    }

    const std::string where;
    TempDir dir;
    int status = -1;
    std::string left; // the file after the rollback
};

TEST(HouseKilled, AKillBetweenTheMoveAndTheReplyIsAnsweredAtTheNextVisit) {
    const std::string start = house_game_file();
    bool house_left_to_move = false;
    for (int n = 1;; ++n) {
        KilledVisit killed(start, k_move_against_house, n);
        if (killed.ran_through()) break;
        killed.expect_killed_sound();
        const int moves_left = game_of(killed.left).move_count;
        EXPECT_TRUE(moves_left == 0 || moves_left == 1 || moves_left == 2) << killed.where << ": " << moves_left;
        house_left_to_move = house_left_to_move || moves_left == 1;

        const GameRecord game = game_of(killed.next(k_next_visit));
        EXPECT_EQ(game.to_move, game::k_black_to_move) << killed.where << ": Ann's turn again";
        EXPECT_EQ(game.move_count, moves_left == 0 ? 0 : 2) << killed.where;
    }
    EXPECT_TRUE(house_left_to_move) << "some kill fell between Ann's move and the reply";
}

// Ann and the house, no game yet.
std::string players_file() {
    FileBuilder file;
    PlayerRecord ann = make_player(k_ann, "Ann");
    ann.blink_delay = 0;
    file.add(ann);
    file.add(make_player(house::k_house_user_number, "The House"));
    return file.bytes();
}

// Ann takes black: the house answers without a move to make.
const Visitor k_challenge = {k_ann, "Ann", 10,
                             {{"Your Selection ?", "c"},
                              {"Your Selection ?", "c"},
                              {"like to challenge?", "house\r"},
                              {"Challenge (Y/N/Q)", "y"},
                              {"I'll play red", ""},
                              {"Your Selection ?", "b"},
                              {"Spacebar to continue", " "},
                              {"(Q)uit ", "q"},
                              {"Your Selection ?", "q"},
                              {"Your Selection ?", "q"}}};

TEST(HouseKilled, AKillBetweenTheChallengeAndTheAcceptanceIsAnsweredAtTheNextVisit) {
    const std::string start = players_file();
    bool challenge_left_open = false;
    for (int n = 1;; ++n) {
        KilledVisit killed(start, k_challenge, n);
        if (killed.ran_through()) break;
        killed.expect_killed_sound();
        const int challenge = record_at<HeaderRecord>(killed.left, 0).list_head[type_challenge];
        challenge_left_open = challenge_left_open ||
                              (challenge != 0 && record_at<ChallengeRecord>(killed.left, challenge).answer == 0);

        // An answer waiting for Ann is reported before anything else.
        Visitor next = k_next_visit;
        if (challenge != 0) next.steps.insert(next.steps.begin(), {"Spacebar to continue", " "});
        const HeaderRecord now = record_at<HeaderRecord>(killed.next(next), 0);
        EXPECT_EQ(now.list_head[type_challenge], 0) << killed.where << ": answered and reported";
        if (challenge != 0) {
            EXPECT_NE(now.list_head[type_game], 0) << killed.where;
        }
    }
    EXPECT_TRUE(challenge_left_open) << "some kill fell between the challenge and its acceptance";
}

} // namespace
} // namespace quorvel
