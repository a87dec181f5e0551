// The built program killed at every change of the file system while a
// caller challenges the house player, which accepts in the same visit, and
// while he moves against it, and it replies: the caller's action and the
// house's answer are two actions, so a kill between them leaves the house
// with something to do, and the caller's next visit has it done at log-on.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "house/house_player.h"
#include "support/file_check.h"
#include "support/scripted_visit.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_ann = 1;
constexpr int k_killed = 128 + SIGKILL;

// Ann plays black against the house at the start of a game.
std::string house_game_file() {
    const auto now = static_cast<StoredTime>(std::time(nullptr));
    FileBuilder file;
    PlayerRecord ann = make_player(k_ann, "Ann");
    ann.blink_delay = 0; // no pauses in the flashes of the replay
    PlayerRecord house = make_player(house::k_house_user_number, "The House");
    house::set_level(house, 1);
    for (PlayerRecord* player : {&ann, &house}) {
        player->last_on = now;
        player->slots[0] = 3;
        file.add(*player);
    }
    GameRecord game = make_game(1);
    game.black_number = k_ann;
    game.red_number = house::k_house_user_number;
    game.started_time = now;
    checkers::set_start_position(game.board);
    file.add(game);
    return file.bytes();
}

const Visitor k_move = {k_ann, "Ann", 10,
                        {{"Your Selection ?", "t"},
                         {"(Q)uit ", "m"},
                         {"Move from : ", "c3d4"},
                         {"Is this move OK? (Y/N) ", "y"},
                         {"(Q)uit ", "q"},
                         {"Your Selection ?", "q"}}};
// Whatever the game holds, it waits for Ann once the house is through.
const Visitor k_next_visit = {k_ann, "Ann", 10, {{"Your Selection ?", "q"}, {"Your Selection ?", "q"}}};

GameRecord game_of(const std::string& file) { return record_at<GameRecord>(file, 3); }

TEST(HouseKilled, AKillBetweenTheMoveAndTheReplyIsAnsweredAtTheNextVisit) {
    const std::string start = house_game_file();
    bool house_left_to_move = false;
    for (int n = 1;; ++n) {
        const std::string where = "killed at " + std::to_string(n);
        TempDir dir;
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        dir.write("QUORVEL.DAT", start);
        const Outcome killed = play(dir, k_move, n, false);
        if (killed.status == 0) break;
        ASSERT_EQ(killed.status, k_killed) << where;
        const std::string journal = dir.exists("quorvel.jnl") ? dir.read("quorvel.jnl") : "";
        const std::string left = rolled_back(dir.read("QUORVEL.DAT"), journal);
        EXPECT_EQ(file_problems(left), std::vector<std::string> {}) << where;
        const int moves_left = game_of(left).move_count;
        EXPECT_TRUE(moves_left == 0 || moves_left == 1 || moves_left == 2) << where << ": " << moves_left;
        house_left_to_move = house_left_to_move || moves_left == 1;

        EXPECT_EQ(play(dir, k_next_visit, 0, false).status, 0) << where;
        const std::string after = dir.read("QUORVEL.DAT");
        EXPECT_EQ(file_problems(after), std::vector<std::string> {}) << where;
        const GameRecord game = game_of(after);
        EXPECT_EQ(game.to_move, game::k_black_to_move) << where << ": Ann's turn again";
        EXPECT_EQ(game.move_count, moves_left == 0 ? 0 : 2) << where;
        EXPECT_FALSE(dir.exists("quorvel.jnl")) << where;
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
        const std::string where = "killed at " + std::to_string(n);
        TempDir dir;
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        dir.write("QUORVEL.DAT", start);
        const Outcome killed = play(dir, k_challenge, n, false);
        if (killed.status == 0) break;
        ASSERT_EQ(killed.status, k_killed) << where;
        const std::string journal = dir.exists("quorvel.jnl") ? dir.read("quorvel.jnl") : "";
        const std::string left = rolled_back(dir.read("QUORVEL.DAT"), journal);
        EXPECT_EQ(file_problems(left), std::vector<std::string> {}) << where;
        const HeaderRecord header = record_at<HeaderRecord>(left, 0);
        const int challenge = header.list_head[type_challenge];
        challenge_left_open = challenge_left_open ||
                              (challenge != 0 && record_at<ChallengeRecord>(left, challenge).answer == 0);

        // An answer waiting for Ann is reported before anything else.
        Visitor next = k_next_visit;
        if (challenge != 0) next.steps.insert(next.steps.begin(), {"Spacebar to continue", " "});
        EXPECT_EQ(play(dir, next, 0, false).status, 0) << where;
        const std::string after = dir.read("QUORVEL.DAT");
        EXPECT_EQ(file_problems(after), std::vector<std::string> {}) << where;
        const HeaderRecord now = record_at<HeaderRecord>(after, 0);
        EXPECT_EQ(now.list_head[type_challenge], 0) << where << ": answered and reported";
        if (challenge != 0) {
            ASSERT_NE(now.list_head[type_game], 0) << where;
            EXPECT_EQ(record_at<PlayerRecord>(after, 1).slots[0], now.list_head[type_game]) << where;
        }
    }
    EXPECT_TRUE(challenge_left_open) << "some kill fell between the challenge and its acceptance";
}

} // namespace
} // namespace quorvel
