// The player table with its pages, who is listed in it, and the question a
// first-time caller is asked at the end of the visit.
#include <gtest/gtest.h>

#include "datafile/store.h"
#include "players/player_list.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::Screen;

// Keys, a pause and a hang-up are queued on a fake line before the list runs, and what was sent is
// then replayed into a Screen, so the tests compare rows and columns as the caller saw them. Rows
// count from 1: the heading is on row 5, the rule on row 6 and the first player on row 7.
class PlayerList : public testing::VisitTest {
protected:
    // Runs the table with the keys, then reads the caller's screen as it was
    // at the last prompt (the line hangs up there).
    Screen table(players::PlayerList mode, const std::string& keys) {
        // Output left from opening the visit would otherwise be replayed as part of the table.
        fake.line_output.clear();
        fake.type_on_line(keys);
        fake.pause(1000);
        fake.hang_up();
        exit_code_of([&] { players::list_players(mode); });
        Screen screen;
        // The hang-up notice starts with line breaks that would move the picture, so the replay
        // stops just before it. When the notice is not found, find() gives npos and the whole
        // output is replayed.
        screen.feed(fake.line_output.substr(0, fake.line_output.find("\r\n\r\n\r\r\nQUORVEL: lost carrier")));
        return screen;
    }
    // Sets the option in the file's copy and leaves the player's other options as they are.
    void hide(int record_number) {
        PlayerRecord player = stored_player(record_number);
        player.option_bits |= k_refuses_challenges;
        visit_store().write(record_number, player);
    }
};

// Both the record in memory and the one in the file get the new counts, so the row is the same
// whichever of them the table reads.
TEST_F(PlayerList, TheCallersOwnRowHasTheTablesColumns) {
    open_visit();
    add_player(2, "Bob Smith", 3, 4, 5);
    visit.caller_record.games_won = 12;
    visit.caller_record.games_lost = 3;
    visit.caller_record.games_drawn = 1;
    visit_store().write(visit.caller_record.record_number, visit.caller_record);
    Screen screen = table(players::PlayerList::own_row, "");
    EXPECT_EQ(screen.row(5), "      │  Name                              Won  Lost  Tied    Last on  │");
    EXPECT_EQ(screen.row(7), "      │  Sysop                              12     3     1   12/22/25  │");
    // With one player on row 7 the frame closes directly on row 8, which also carries the prompt.
    EXPECT_EQ(screen.text(8, 7, 1), "└");
    EXPECT_NE(screen.row(8).find("Spacebar to continue"), std::string::npos);
    EXPECT_EQ(screen.find_row("Bob Smith"), 0) << "the walk stops at the caller's own row";
}

// The caller takes row 7 and Players 2 to 14 take rows 8 to 20, which makes 14 rows. The frame's
// bottom line with the prompt follows on row 21.
TEST_F(PlayerList, APageHolds14RowsOnA24RowScreen) {
    open_visit();
    for (int i = 2; i <= 20; ++i) add_player(i, "Player " + std::to_string(i));
    Screen first = table(players::PlayerList::all, "");
    EXPECT_NE(first.row(20).find("Player 14"), std::string::npos) << first.dump();
    EXPECT_NE(first.row(21).find("Spacebar to continue   Q to quit"), std::string::npos);
}

TEST_F(PlayerList, QAtThePagePromptEndsTheTableAtOnce) {
    open_visit();
    for (int i = 2; i <= 20; ++i) add_player(i, "Player " + std::to_string(i));
    fake.type_on_line("q");
    EXPECT_EQ(exit_code_of([] { players::list_players(players::PlayerList::all); }), -1);
    // Player 15 would be the first row of the second page.
    EXPECT_EQ(fake.line_output.find("Player 15"), std::string::npos);
    // The page prompt has the same words but goes on with "Q to quit", so the backspaces in the
    // searched text single out the closing prompt.
    EXPECT_EQ(fake.line_output.find(" Spacebar to continue   \b\b"), std::string::npos) << "no closing prompt after Q";
}

// Six of the 20 players are left for the second page: Players 15 to 20 on rows 7 to 12, with the
// closing prompt on row 13.
TEST_F(PlayerList, TheSecondPageStartsOnAClearedScreen) {
    open_visit();
    for (int i = 2; i <= 20; ++i) add_player(i, "Player " + std::to_string(i));
    Screen second = table(players::PlayerList::all, " ");
    EXPECT_NE(second.row(7).find("Player 15"), std::string::npos) << second.dump();
    EXPECT_NE(second.row(12).find("Player 20"), std::string::npos);
    EXPECT_NE(second.row(13).find("Spacebar to continue"), std::string::npos);
}

TEST_F(PlayerList, AHiddenRecordAfterAFullPageStillBringsThePagePrompt) {
    // At level 255 the two hidden players would be listed, and the second page would have rows.
    visit.door.security_level = 10;
    open_visit();
    // The caller and these 13 players fill the first page exactly, so only hidden records remain
    // after it.
    for (int i = 2; i <= 14; ++i) add_player(i, "Player " + std::to_string(i));
    hide(add_player(15, "Hidden"));
    hide(add_player(16, "Hidden too"));
    Screen screen = table(players::PlayerList::all, "");
    EXPECT_NE(screen.row(21).find("Spacebar to continue   Q to quit"), std::string::npos) << screen.dump();
}

// The page prompt has already been answered with the spacebar when it turns out that no row
// follows. The heading and rule are drawn again and the frame closes at once on row 7, with the
// closing prompt instead of the page prompt.
TEST_F(PlayerList, ALastPageWithoutRowsIsAnEmptyTableOfItsOwn) {
    visit.door.security_level = 10;
    open_visit();
    for (int i = 2; i <= 14; ++i) add_player(i, "Player " + std::to_string(i));
    hide(add_player(15, "Hidden"));
    hide(add_player(16, "Hidden too"));
    Screen last = table(players::PlayerList::all, " ");
    EXPECT_NE(last.row(5).find("Name"), std::string::npos) << last.dump();
    EXPECT_EQ(last.text(6, 7, 1), "├");
    EXPECT_EQ(last.text(7, 7, 1), "└") << last.dump();
    EXPECT_NE(last.row(7).find("Spacebar to continue"), std::string::npos);
    EXPECT_EQ(last.row(7).find("Q to quit"), std::string::npos);
    // Blank rows down to 24 show that nothing of the full first page is left behind.
    for (int row = 8; row <= 24; ++row) EXPECT_EQ(last.row(row), "") << "row " << row << "\n" << last.dump();
}

TEST_F(PlayerList, OnlyTheSysopSeesAPlayerWhoRefusesAndHoldsNothing) {
    struct Case {
        int security;
        bool holds_a_slot;
        bool listed;
    };
    // Refusing hides a player from level 10 while his slots are empty. Level 255 sees him anyway,
    // and a single used slot makes him visible to level 10 too.
    for (const Case c : {Case {255, false, true}, Case {10, false, false}, Case {10, true, true}}) {
        visit.door.security_level = static_cast<std::uint8_t>(c.security);
        PlayerRecord player {};
        player.option_bits = k_refuses_challenges;
        player.slots[7] = c.holds_a_slot ? 12 : 0;
        EXPECT_EQ(players::player_is_listed(player), c.listed) << c.security << " " << c.holds_a_slot;
    }
    // Without the refusal, empty slots do not hide a player.
    PlayerRecord open_player {};
    visit.door.security_level = 10;
    EXPECT_TRUE(players::player_is_listed(open_player));
}

// The caller has no used slot set here and would be hidden from others at level 10, but his own
// row is exempt from that rule.
TEST_F(PlayerList, ACallerWhoRefusesChallengesStillSeesHisOwnRow) {
    visit.door.security_level = 10;
    open_visit();
    visit.caller_record.option_bits |= k_refuses_challenges;
    visit_store().write(visit.caller_record.record_number, visit.caller_record);
    add_player(2, "Bob Smith");
    Screen screen = table(players::PlayerList::all, "");
    EXPECT_NE(screen.row(7).find("Sysop"), std::string::npos) << screen.dump();
    EXPECT_NE(screen.row(8).find("Bob Smith"), std::string::npos);
}

// The question depends on visit.new_player, so it is set after open_visit(), whose own result then
// does not matter to the tests.
class StayListed : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
        visit.new_player = true;
    }
};

TEST_F(StayListed, NRemovesTheNewPlayersRecord) {
    // Kept before the call, so the check at the end does not depend on what the removal does to
    // visit.caller_record.
    const int n = visit.caller_record.record_number;
    fake.type_on_line("n");
    EXPECT_EQ(exit_code_of([] { players::offer_to_stay_listed(); }), -1);
    Screen screen;
    // The screen is cleared once more after the answer. Cutting the output at the last clear
    // sequence leaves the question as the last picture.
    screen.feed(fake.line_output.substr(0, fake.line_output.rfind("\x1b[H\x1b[2J")));
    EXPECT_NE(screen.find_row("Would you like to remain"), 0);
    EXPECT_EQ(screen.text(16, 37, 3), "Y/N");
    // A list head of 0 is an empty list: the caller was its one player.
    EXPECT_EQ(visit_store().header().list_head[type_player], 0);
    EXPECT_EQ(stored_player(n).record_type, type_free);
}

TEST_F(StayListed, YKeepsTheRecord) {
    fake.type_on_line("y");
    players::offer_to_stay_listed();
    EXPECT_EQ(stored_player(visit.caller_record.record_number).record_type, type_player);
}

TEST_F(StayListed, IsNotAskedOfAPlayerWhoHoldsASlotRefusesOrIsNotNew) {
    struct Case {
        const char* what;
        bool new_player;
        std::uint16_t slot;
        std::int16_t options;
    };
    // Each case breaks one condition and keeps the other two, so a question that appears points to
    // the condition that was not checked.
    const Case cases[] = {
        {"holds a challenge", true, 0x8000 | 9, k_show_captured},
        {"refuses challenges", true, 0, k_refuses_challenges},
        {"not new", false, 0, k_show_captured},
    };
    for (const Case& c : cases) {
        fake.line_output.clear();
        visit.new_player = c.new_player;
        // A slot of 0 in the later cases also clears the challenge that the first case left
        // behind.
        visit.caller_record.slots[3] = c.slot;
        visit.caller_record.option_bits = c.options;
        players::offer_to_stay_listed();
        EXPECT_EQ(fake.line_output.find("Would you like to remain"), std::string::npos) << c.what;
    }
}

} // namespace
} // namespace quorvel
