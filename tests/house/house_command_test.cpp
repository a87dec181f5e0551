// quorvel house: adding the house player, its name and level, what it
// shows, and its removal with games and a challenge open.
#include <gtest/gtest.h>

#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "house/house_player.h"
#include "support/fake_platform.h"
#include "support/file_check.h"
#include "tools/commands.h"

namespace quorvel {
namespace {

using namespace testing;

// Each test gets its own directory holding a data file with two callers and no house player. The
// commands run in process, and every call of house() replaces output, so a test must check one
// command's text before it runs the next.
class HouseCommand : public ::testing::Test {
protected:
    void SetUp() override {
        reset_visit();
        platform::install(&fake);
        FileBuilder file;
        // Records are numbered in the order they are added, from 1, since record 0 is the header:
        // Ann is record 1, Bob is 2, and a house player added later becomes 3.
        file.add(make_player(1, "Ann Able"));
        file.add(make_player(2, "Bob Baker"));
        dir.write("QUORVEL.DAT", file.bytes());
    }
    // The fake is a member of the fixture, so it is uninstalled here, before it is destroyed and
    // the pointer to it dangles.
    void TearDown() override { platform::install(nullptr); }

    // Takes the words by value because it wraps them: {"add"} is run as "house add --dir" and the
    // test's directory. Returns the exit code.
    int house(std::vector<std::string> words) {
        output = {};
        words.insert(words.begin(), "house");
        words.insert(words.end(), {"--dir", dir.path()});
        return tools::run_tool(words, dir.file("quorvel"), output);
    }
    // Read from disk at each call, so player() sees what the last command wrote.
    std::string file() const { return dir.read("QUORVEL.DAT"); }
    PlayerRecord player(int n) const { return record_at<PlayerRecord>(file(), n); }

    FakePlatform fake;
    TempDir dir;
    tools::ToolOutput output;
};

TEST_F(HouseCommand, AddSetAndShow) {
    EXPECT_EQ(house({}), 2);
    EXPECT_EQ(output.err, "no house player on this board; \"quorvel house add\" adds one\n");

    ASSERT_EQ(house({"add"}), 0) << output.err;
    EXPECT_EQ(output.out, "added the house player \"The House\", level 10 (user number -1)\n");
    const PlayerRecord added = player(3);
    EXPECT_EQ(added.record_type, type_player);
    EXPECT_EQ(added.user_number, -1);
    EXPECT_STREQ(added.name, "The House");
    EXPECT_EQ(added.blink_delay, 10) << "the level's field";
    EXPECT_EQ(file_problems(file()), std::vector<std::string> {});

    EXPECT_EQ(house({"add", "--name", "Another"}), 2);
    EXPECT_NE(output.err.find("has its house player already, \"The House\", level 10"), std::string::npos);

    ASSERT_EQ(house({"set", "--level", "3", "--name", "Deep Thought"}), 0) << output.err;
    EXPECT_EQ(output.out, "the house player is now \"Deep Thought\", level 3\n");
    ASSERT_EQ(house({}), 0);
    EXPECT_EQ(output.out, "house player \"Deep Thought\", user number -1, level 3\n"
                          "won 0, lost 0, drawn 0; playing 0 games, 0 challenges open\n");

    // The dump is no house command and bypasses house(), so the output is emptied by hand.
    output = {};
    ASSERT_EQ(tools::run_tool({"dump", "--dir", dir.path()}, dir.file("quorvel"), output), 0);
    EXPECT_NE(output.out.find("house_level: 3"), std::string::npos) << output.out;
    // The second search starts one character past the first hit; finding nothing proves that the
    // two callers are dumped without a level.
    EXPECT_EQ(output.out.find("house_level", output.out.find("house_level") + 1), std::string::npos) << "the house's alone";
}

TEST_F(HouseCommand, RefusalsChangeNothing) {
    // The house player has to exist first, or set and remove would be refused for its absence and
    // not for their words.
    ASSERT_EQ(house({"add", "--level", "2"}), 0);
    const std::string before = file();
    // Levels 11 and 0 lie just outside the range on either side, and "bob baker" shows that names
    // are compared without regard to case.
    const struct {
        std::vector<std::string> words;
        const char* said;
    } cases[] = {
        {{"set", "--level", "11"}, "--level wants 1 to 10"},
        {{"set", "--level", "0"}, "--level wants 1 to 10"},
        {{"set", "--level", "ten"}, "--level wants 1 to 10, not \"ten\""},
        {{"set"}, "give --name NAME or --level N"},
        {{"set", "--name", "bob baker"}, "a caller goes by the name \"bob baker\" already"},
        {{"set", "--name", ""}, "is no name"},
        {{"set", "--name", "A name of more than thirty chars"}, "is no name"},
        {{"remove", "--level", "3"}, "what is \"--level\"?"},
        {{"retire"}, "what is \"retire\"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 2 ? c.words[2] : ""));
        EXPECT_EQ(house(c.words), 2);
        EXPECT_NE(output.err.find(c.said), std::string::npos) << output.err;
        // The whole file is compared, so a partial write before the refusal would show.
        EXPECT_EQ(file(), before);
    }
}

// Ann and Bob each play the house; Ann has a second challenge to it that a
// visit cut short left unanswered.
TEST_F(HouseCommand, RemoveEndsItsGamesAsResignationsAndWithdrawsItsChallenges) {
    FileBuilder file;
    PlayerRecord ann = make_player(1, "Ann Able");
    PlayerRecord bob = make_player(2, "Bob Baker");
    PlayerRecord the_house = make_player(house::k_house_user_number, "The House");
    // Slots hold record numbers, so they rely on the order of the adds below: players 1 to 3,
    // games 4 and 5, challenge 6. A challenge's number carries k_challenge_mark, and each game or
    // challenge stands in the slots of both its players.
    ann.slots[0] = 4;
    bob.slots[0] = 5;
    ann.slots[1] = k_challenge_mark | 6;
    the_house.slots[0] = 4;
    the_house.slots[1] = 5;
    the_house.slots[2] = k_challenge_mark | 6;
    file.add(ann);
    file.add(bob);
    file.add(the_house);
    for (int caller : {1, 2}) {
        GameRecord game = make_game(caller);
        game.black_number = caller;
        game.red_number = house::k_house_user_number;
        checkers::set_start_position(game.board);
        file.add(game);
    }
    file.add(make_challenge(1, "Ann Able", house::k_house_user_number, "The House", 0, 'a'));
    dir.write("QUORVEL.DAT", file.bytes());
    // Proves the hand-built file consistent first, so that a problem found after the removal comes
    // from the removal.
    ASSERT_EQ(file_problems(dir.read("QUORVEL.DAT")), std::vector<std::string> {});

    ASSERT_EQ(house({"remove"}), 0) << output.err;
    EXPECT_EQ(output.out, "removed the house player \"The House\": 2 games ended as its resignations, 1 challenge "
                          "withdrawn\n");
    const std::string left = dir.read("QUORVEL.DAT");
    EXPECT_EQ(file_problems(left), std::vector<std::string> {});
    EXPECT_EQ(record_at<PlayerRecord>(left, 3).record_type, type_free);
    EXPECT_EQ(record_at<ChallengeRecord>(left, 6).record_type, type_free);
    for (int n : {1, 2}) {
        const PlayerRecord caller = record_at<PlayerRecord>(left, n);
        EXPECT_EQ(caller.games_won, 1) << n;
        for (std::uint16_t slot : caller.slots) EXPECT_EQ(slot, 0) << n;
        // Caller 1's game is record 4 and caller 2's is 5. The house plays red in both, hence
        // red's resignation and a win for each caller.
        const GameRecord game = record_at<GameRecord>(left, 3 + n);
        EXPECT_EQ(game.result, game::k_result_red_resigned) << n;
        EXPECT_EQ(game.closed, 1) << n;
    }
    // With the house player gone, a second removal is refused.
    EXPECT_EQ(house({"remove"}), 2);
}

} // namespace
} // namespace quorvel
