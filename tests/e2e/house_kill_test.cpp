// The built program killed at every change of the file system while a
// caller moves against the house player, which replies in the same visit:
// the caller's move and the house's reply are two actions, so a kill
// between them leaves the house to move, and the caller's next visit has
// it answered at log-on.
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

} // namespace
} // namespace quorvel
