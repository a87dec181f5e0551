// Notes in the course of a visit: the opponent's messages delivered when a
// game is entered at log-on or its end is reported, and the caller's own
// reminders shown on entering it.
#include <gtest/gtest.h>

#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "notes/game_notes.h"
#include "session/visit.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;

// Ann (user 1, red) and Bob Smith (user 2, black) in game record 3, with a
// message from Bob and a reminder of Ann's on it.
class NotesInGames : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerRecord ann = make_player(1, "Ann");
        ann.slots[0] = 3;
        ann.blink_delay = 0;
        file.add(ann);
        file.add(make_player(2, "Bob Smith"));
        GameRecord game = make_game(1);
        game.to_move = 'R';
        game.note_chains[game::k_messages_from_black] = 4;
        game.note_chains[game::k_reminders_of_red] = 5;
        file.add(game);
        file.add(make_note(3, game::k_messages_from_black, "Your move, Ann"));
        file.add(make_note(3, game::k_reminders_of_red, "Watch the king row"));
    }

    int visit_with(const std::string& keys) {
        dir.write("QUORVEL.DAT", file.bytes());
        Caller caller;
        caller.security = 10;
        caller.remote = 1;
        caller.com_port = 1;
        fake.type_on_line(keys);
        return run_visit(fake, dir, caller);
    }

    GameRecord stored_game() { return record_at<GameRecord>(stored_data(dir), 3); }

    FileBuilder file;
    TempDir dir;
    FakePlatform fake;
};

TEST_F(NotesInGames, EnteringAGameDeliversTheMessageThenShowsTheReminders) {
    // take the turn, space after the message, space past the reminder, quit the game, quit
    EXPECT_EQ(visit_with("t  qq"), 0);
    const std::string& out = fake.line_output;
    std::size_t message = out.find("A message from Bob Smith");
    std::size_t reminder = out.find("Watch the king row");
    ASSERT_NE(message, std::string::npos);
    ASSERT_NE(reminder, std::string::npos);
    EXPECT_LT(out.find("Your move, Ann"), reminder);
    EXPECT_LT(message, reminder);
    EXPECT_EQ(stored_game().note_chains[game::k_messages_from_black], 0) << "delivered once";
    EXPECT_EQ(stored_game().note_chains[game::k_reminders_of_red], 5) << "reminders stay";
}

TEST_F(NotesInGames, TheReportOfAFinishedGameDeliversTheMessage) {
    file.at<GameRecord>(3).result = 1; // Bob won
    file.at<GameRecord>(3).ended_time = 1766300000;
    EXPECT_EQ(visit_with(" q"), 0); // past the message, quit
    EXPECT_NE(fake.line_output.find("Your move, Ann"), std::string::npos);
    EXPECT_EQ(stored_game().note_chains[game::k_messages_from_black], 0);
    EXPECT_EQ(stored_game().closed, 1);
}

} // namespace
} // namespace quorvel
