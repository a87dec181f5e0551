// Picking a player by number, or by part of the name with the caller
// answering for each candidate.
#include <gtest/gtest.h>

#include <cstring>

#include "players/player_search.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"

namespace quorvel {
namespace {

using players::find_player;

// Two names contain "alice" in different case, with Bob between them on the list, so a search has
// to ignore case and pass over a record that does not match.
class FindPlayer : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
        add_player(2, "Alice Smith");
        add_player(3, "Bob");
        add_player(4, "alICE Jones");
        fake.line_output.clear();
    }
};

TEST_F(FindPlayer, ByNumberWithoutAQuestion) {
    PlayerRecord found {};
    // A number other than 0 picks the player directly: the name is empty and nothing is sent to
    // the caller.
    EXPECT_EQ(find_player(3, "", found, "", 0), 1);
    EXPECT_STREQ(found.name, "Bob");
    EXPECT_EQ(fake.line_output, "");

    // A marker shows that a failed search leaves the caller's record as it was.
    std::strcpy(found.name, "unchanged");
    EXPECT_EQ(find_player(99, "", found, "", 0), 0);
    EXPECT_STREQ(found.name, "unchanged");
}

TEST_F(FindPlayer, ByNameOffersEachMatchInListOrder) {
    struct Case {
        const char* what;
        const char* name;
        int mode;
        const char* answers;
        int result;
        const char* taken; // "" when none
        bool second_offered;
    };
    // The result is 1 for a player taken, 0 when no name matches and -1 when candidates were
    // offered but none was taken. For "x", Enter, "y", mode 0 passes over the first two keys and
    // takes Alice Smith. In mode 1 the "x" of "xy" declines her, and "y" takes alICE Jones.
    const Case cases[] = {
        {"yes to the first", "alice", 0, "y", 1, "Alice Smith", false},
        {"no, then yes", "ALI", 0, "ny", 1, "alICE Jones", true},
        {"quit at the first", "alice", 0, "q", -1, "", false},
        {"no to both", "alice", 0, "nn", -1, "", true},
        {"other keys wait in mode 0", "alice", 0, "x\ry", 1, "Alice Smith", false},
        {"other keys mean no in mode 1", "alice", 1, "xy", 1, "alICE Jones", true},
        {"no match", "zed", 0, "", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.line_output.clear();
        fake.type_on_line(c.answers);
        PlayerRecord found {};
        EXPECT_EQ(find_player(0, c.name, found, "Challenge (Y/N/Q)", c.mode), c.result);
        EXPECT_STREQ(found.name, c.taken);
        // Alice Smith comes first on the list, so she is offered whenever there is a match at all.
        EXPECT_EQ(fake.line_output.find("Alice Smith") != std::string::npos, c.result != 0);
        EXPECT_EQ(fake.line_output.find("alICE Jones") != std::string::npos, c.second_offered);
        EXPECT_EQ(fake.line_output.find("Bob"), std::string::npos);
        if (c.result != 0) {
            testing::Screen caller;
            caller.feed(fake.line_output);
            EXPECT_NE(caller.row(16).find("Challenge (Y/N/Q)"), std::string::npos) << caller.dump();
        }
    }
}

// Players of other boards of the league are named "Name@TAG".
TEST_F(FindPlayer, APartOfTheNameWithATagFindsThatBoardsPlayer) {
    // These two records have negative user numbers, and both names contain "bob", so only the tag
    // can tell them apart.
    add_player(-2, "Bob Best@GAMMA");
    add_player(-3, "Bob Brown@BETA");
    // The part before the @ may lie anywhere in the name or be empty, but the tag must match
    // whole, in either case: "@beta" finds Bob Brown, "bob@bet" nobody. An untagged Alice does not
    // answer to "alice@beta".
    const struct {
        const char* typed;
        int result;
        const char* taken;
    } cases[] = {
        {"bob@beta", 1, "Bob Brown@BETA"},
        {"Bob@GAMMA", 1, "Bob Best@GAMMA"},
        {"brown@beta", 1, "Bob Brown@BETA"},
        {"@beta", 1, "Bob Brown@BETA"},
        {"alice@beta", 0, ""},
        {"bob@bet", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A key typed where no question comes would stay queued and answer the next case's
        // question.
        if (c.result == 1) fake.type_on_line("y");
        PlayerRecord found {};
        EXPECT_EQ(find_player(0, c.typed, found, "Challenge (Y/N/Q)", 1), c.result);
        EXPECT_STREQ(found.name, c.taken);
    }
}

} // namespace
} // namespace quorvel
