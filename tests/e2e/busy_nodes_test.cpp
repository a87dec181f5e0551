// Eight nodes playing on one data file while the board runs the log-on
// notices over and over for a caller whose move it is: the nodes take turns
// on the visit lock, so that one of them nearly always holds it, each visit
// writing its caller's record twice; and the
// notices, waiting only for an action, print the caller's notice every time;
// the file is sound at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "datafile/data_file_fixture.h"
#include "game/rules.h"
#include "support/file_check.h"
#include "support/pty_process.h"
#include "support/scripted_visit.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_ann = 1;
constexpr int k_bob = 2;
constexpr int k_nodes = 8;
constexpr int k_notice_runs = 40;

TEST(BusyNodes, TheLogOnNoticesAreShownEveryTimeWhileEightNodesPlay) {
    TempDir dir;
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    FileBuilder file;
    for (int player : {k_ann, k_bob}) {
        PlayerRecord record = make_player(player, player == k_ann ? "Ann" : "Bob");
        record.slots[0] = 3;
        file.add(record);
    }
    GameRecord game = make_game(1);
    game.red_number = k_ann;
    game.black_number = k_bob;
    game.to_move = 'R';
    checkers::set_start_position(game.board);
    file.add(game);
    for (int node = 0; node < k_nodes; ++node)
        file.add(make_player(10 + node, ("Node " + std::to_string(node)).c_str()));
    dir.write("QUORVEL.DAT", file.bytes());

    std::atomic<bool> done {false};
    std::atomic<int> visits {0};
    std::vector<std::thread> nodes;
    for (int node = 0; node < k_nodes; ++node) {
        nodes.emplace_back([&, node] {
            TempDir own; // the node's door file
            std::filesystem::create_symlink(QUORVEL_BINARY, own.file("quorvel"));
            const Visitor caller = {10 + node, "Node " + std::to_string(node), 10, {{"Your Selection ?", "q", 300}}};
            while (!done) {
                const Outcome outcome = play(own, caller, 0, false, dir.path());
                EXPECT_EQ(outcome.status, 0);
                if (outcome.answered == 1) ++visits;
            }
        });
    }

    Caller ann;
    ann.user_number = k_ann;
    ann.name = "Ann";
    TempDir board; // the board's door file for Ann's log-on
    std::filesystem::create_symlink(QUORVEL_BINARY, board.file("quorvel"));
    board.write("chain.txt", chain_text(ann));
    int shown = 0;
    int runs = 0;
    while (visits < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // On a fast machine the notices run on until the nodes have played more
    // visits than there are nodes.
    for (; runs < k_notice_runs || (visits <= k_nodes && runs < 10 * k_notice_runs); ++runs) {
        Pty console;
        ProgramProcess notices(board.file("quorvel"), {"-M", board.file("chain.txt")}, console,
                               {{"QUORVEL_DIR", dir.path()}});
        EXPECT_EQ(notices.wait(20000), 0);
        console.drain(50);
        if (console.received().find("It is your move in checkers") != std::string::npos) ++shown;
    }
    const int visits_meanwhile = visits;
    done = true;
    for (auto& node : nodes) node.join();

    EXPECT_EQ(shown, runs);
    EXPECT_GT(visits_meanwhile, k_nodes) << "the nodes played while the notices ran";
    EXPECT_EQ(file_problems(dir.read("QUORVEL.DAT")), std::vector<std::string> {});
    EXPECT_FALSE(dir.exists("quorvel.jnl"));
}

} // namespace
} // namespace quorvel
