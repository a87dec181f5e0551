// Challenges at log-on: the challenged caller accepts or rejects each one,
// an accepted one becomes a game, and the challenger's next visit reports
// the answer and frees the challenge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "datafile/journal.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "players/answer_challenges.h"
#include "players/challenge_fixture.h"
#include "session/visit.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::Screen;
using Lines = std::vector<std::string>;

// Drives the log-on step in which the caller answers challenges issued to him and reads the
// answers to his own. The tests store challenges in the data file, put their marked record numbers
// into player slots and type keys at the dialogue. They then read the outcome from the screen,
// from visit.caller_record and from the file. The caller exists twice, in memory and as record 1,
// so a change of slot is checked in both. The fake clock is set before a step runs, because the
// time stamps and the coin toss follow from it.
class AnswerChallenges : public testing::ChallengeTest {
protected:
    void SetUp() override {
        ChallengeTest::SetUp();
        bob = add_player(2, "Bob Smith", 3, 1, 2);
    }
    int bob = 0;
};

// No key is typed, so the line hangs up at the question and the box is still on the screen. The 3,
// 1 and 2 are the figures Bob was given in SetUp; colour 'a' gives black to the challenger.
TEST_F(AnswerChallenges, TheChallengeIsShownWithTheChallengersRecord) {
    held_challenge(bob, "Bob Smith", 1, "Sysop", 'a');
    Screen screen = screen_after("", [] { players::answer_incoming_challenges(); });
    EXPECT_EQ(box_lines(screen), (Lines {"You have been challenged by", "Bob Smith", "", "Games won  : 3",
                                         "Games lost : 1", "Draws      : 2", "Black      : Bob Smith"}))
        << screen.dump();
    EXPECT_EQ(screen.text(16, 28, 22), "Accept the challenge ?");
}

// The four challenges pass through one visit, so each round starts from the slots the earlier ones
// left. Bob has user number and record number 2, the caller 1, which is how the black and red
// columns are to be read.
TEST_F(AnswerChallenges, AcceptingMakesTheGameWithTheChosenColours) {
    struct Case {
        char colour;
        std::int64_t wall;
        const char* keys;
        const char* black_line;
        int black, red;
        char toss_result;
        Lines last_box; // empty: the challenge box stays
    };
    // Only a 'c' challenge needs the extra space, which dismisses the toss box. The two clock
    // values pin the outcome: at 1766400001 the result is 'b' and the caller, 1, plays black; at
    // 1766400002 it is 'a' and Bob, 2, does.
    const Case cases[] = {
        {'a', 1766400000, "y", "Black      : Bob Smith", 2, 1, 0, {}},
        {'b', 1766400000, "y", "Black      : Sysop", 1, 2, 0, {}},
        {'c', 1766400001, "y ", "Black      : By coin toss", 1, 2, 'b',
         {"Coin Toss", "", "You won the toss", "and will play black"}},
        {'c', 1766400002, "y ", "Black      : By coin toss", 2, 1, 'a',
         {"Coin Toss", "", "Bob Smith", "won the toss, and will", "play black"}},
    };
    checkers::Board start;
    checkers::set_start_position(start);
    for (const Case& c : cases) {
        const int n = held_challenge(bob, "Bob Smith", 1, "Sysop", c.colour);
        // The slot has to be searched for, since accepted games stay in the lower ones: the first
        // round uses slot 0, the fourth slot 3.
        const int slot = static_cast<int>(std::find(std::begin(visit.caller_record.slots),
                                                    std::end(visit.caller_record.slots), k_challenge_mark | n) -
                                          std::begin(visit.caller_record.slots));
        fake.wall = c.wall;
        play(c.keys, [] { players::answer_incoming_challenges(); });
        const std::string what = std::string(1, c.colour) + " at " + std::to_string(c.wall);

        // Looked up in the whole output and not on the final screen, because after a toss the
        // second box has replaced the challenge box.
        EXPECT_NE(fake.line_output.find(c.black_line), std::string::npos) << what;
        if (!c.last_box.empty()) {
            Screen screen;
            screen.feed(fake.line_output);
            EXPECT_EQ(box_lines(screen), c.last_box) << what << "\n" << screen.dump();
        }

        // The game's record number replaces the marked challenge number in the same slot, so the
        // caller's other slots do not move.
        const int g = visit.caller_record.slots[slot];
        EXPECT_EQ(stored_player(1).slots[slot], g) << what;
        EXPECT_EQ(stored_player(1).last_on, c.wall);
        const auto game = stored<GameRecord>(g);
        EXPECT_EQ(game.record_type, type_game) << what;
        EXPECT_EQ(game.black_number, c.black) << what;
        EXPECT_EQ(game.red_number, c.red) << what;
        EXPECT_EQ(game.to_move, 'B');
        EXPECT_EQ(game.started_time, c.wall);
        EXPECT_EQ(std::memcmp(game.board, start, sizeof start), 0) << what;

        const auto challenge = stored<ChallengeRecord>(n);
        EXPECT_EQ(challenge.answer, 'A') << what;
        EXPECT_EQ(challenge.game_record, g);
        EXPECT_EQ(challenge.answer_time, c.wall);
        EXPECT_EQ(challenge.stamp_time, c.wall);
        EXPECT_EQ(challenge.toss_result, c.toss_result) << what;
        const PlayerRecord challenger = stored_player(bob);
        EXPECT_NE(std::find(std::begin(challenger.slots), std::end(challenger.slots), k_challenge_mark | n),
                  std::end(challenger.slots))
            << "the challenger holds the challenge until the report";
    }
}

// Colour 'c' is used on purpose: a rejection must skip the toss even where an acceptance would
// have made one. The challenger keeps his slot, as that is how his next visit finds the answer.
TEST_F(AnswerChallenges, RejectingFreesOnlyTheCallersSlot) {
    const int n = held_challenge(bob, "Bob Smith", 1, "Sysop", 'c');
    fake.wall = 1766400001;
    play("n", [] { players::answer_incoming_challenges(); });
    EXPECT_EQ(visit.caller_record.slots[0], 0);
    EXPECT_EQ(stored_player(1).slots[0], 0);
    EXPECT_EQ(stored_player(bob).slots[0], k_challenge_mark | n);
    const auto challenge = stored<ChallengeRecord>(n);
    EXPECT_EQ(challenge.answer, 'R');
    EXPECT_EQ(challenge.answer_time, fake.wall);
    EXPECT_EQ(challenge.game_record, 0);
    EXPECT_EQ(challenge.toss_result, 0) << "no toss for a rejection";
    EXPECT_EQ(visit_store().header().list_head[type_game], 0);
    EXPECT_EQ(fake.line_output.find("Coin Toss"), std::string::npos);
    EXPECT_NE(dir.read("quorvel.log").find(" challenge declined from user "), std::string::npos);
}

// The caller's slots hold, in order, Carol's challenge, one he issued, Bob's challenge and an
// answered one. The report has to come first although it sits last, and Carol before Bob although
// Bob's record was stored earlier.
TEST_F(AnswerChallenges, ReportsComeFirstThenChallengesInSlotOrder) {
    const int carol = add_player(3, "Carol");
    const int from_bob = add_challenge(bob, "Bob Smith", 1, "Sysop");
    const int from_carol = add_challenge(carol, "Carol", 1, "Sysop");
    const int answered = add_challenge(1, "Sysop", bob, "Bob Smith", 'a', 'R');
    const int issued = add_challenge(1, "Sysop", carol, "Carol");
    give_slot(1, k_challenge_mark | from_carol);
    give_slot(1, k_challenge_mark | issued);
    give_slot(1, k_challenge_mark | from_bob);
    give_slot(1, k_challenge_mark | answered);

    // The space dismisses the report, the first n rejects Carol's challenge and the second Bob's.
    // No key is left for the challenge the caller issued himself, which must not be offered.
    play(" nn", [] { players::answer_challenges(); });
    const std::string& out = fake.line_output;
    const std::size_t report = out.find("rejected your challenge on");
    const std::size_t first = out.find("You have been challenged by");
    const std::size_t second = out.find("You have been challenged by", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(report, first);
    EXPECT_NE(out.substr(first, second - first).find("Carol"), std::string::npos);
    EXPECT_NE(out.substr(second).find("Bob Smith"), std::string::npos);
    EXPECT_EQ(out.find("You have been challenged by", second + 1), std::string::npos)
        << "a challenge the caller issued is not his to answer";
    EXPECT_EQ(visit.caller_record.slots[1], k_challenge_mark | issued);
}

// Adds a helper that prepares the challenger's side: the caller issued the challenge and somebody
// else has already answered it.
class ReportAnswers : public AnswerChallenges {
protected:
    // An answered challenge the caller issued, in his first slot.
    int answered(int challengee, const char* name, std::int16_t answer, int game) {
        const int n = add_challenge(1, "Sysop", challengee, name, 'a', answer);
        // The record is read back and written again because add_challenge has no parameters for
        // the game number or the times. The two dates differ, so a report that showed the wrong
        // one would fail.
        auto challenge = stored<ChallengeRecord>(n);
        challenge.game_record = static_cast<std::int16_t>(game);
        challenge.stamp_time = 1750000000;  // 06/15/25, when it was made
        challenge.answer_time = 1760000000; // 10/09/25, when it was answered
        visit_store().write(n, challenge);
        give_slot(1, k_challenge_mark | n);
        return n;
    }
};

// The slot takes the challenge's game_record whatever the answer: 40 after an acceptance, and 0, a
// free slot, after a rejection. For challengees 9 and 0 there is no player record, so the name
// "Ghost" can only come from the challenge itself.
TEST_F(ReportAnswers, TheAnswerAndItsDateThenTheSlotTakesTheGame) {
    struct Case {
        const char* what;
        int challengee;
        const char* name;
        std::int16_t answer;
        int game;
        Lines box;
    };
    const Case cases[] = {
        {"accepted", 2, "Bob Smith", 'A', 40, {"Bob Smith", "accepted your challenge on", "10/09/25"}},
        {"rejected", 2, "Bob Smith", 'R', 0, {"Bob Smith", "rejected your challenge on", "10/09/25"}},
        {"challengee deleted", 9, "Ghost", 'R', 0, {"Ghost", "rejected your challenge on", "10/09/25"}},
        {"challengee number 0", 0, "Ghost", 'R', 0, {"Ghost", "rejected your challenge on", "10/09/25"}},
    };
    for (const Case& c : cases) {
        const int n = answered(c.challengee, c.name, c.answer, c.game);
        // Moving the clock on gives each round its own last_on value, so a time left by the round
        // before cannot pass.
        fake.wall += 60;
        play(" ", [] { players::report_answers(); });
        Screen screen;
        screen.feed(fake.line_output);
        EXPECT_EQ(box_lines(screen), c.box) << c.what << "\n" << screen.dump();
        EXPECT_EQ(screen.text(16, 29, 20), "Spacebar to continue");
        EXPECT_EQ(visit.caller_record.slots[0], c.game) << c.what;
        EXPECT_EQ(stored_player(1).slots[0], c.game);
        EXPECT_EQ(stored_player(1).last_on, fake.wall);
        EXPECT_EQ(stored<ChallengeRecord>(n).record_type, type_free) << c.what;
        // Round one leaves 40 in slot 0, and the next challenge would then land in slot 1, away
        // from the checks. The file is cleared too, because give_slot starts from the stored
        // player.
        visit.caller_record.slots[0] = 0;
        visit_store().write(1, visit.caller_record);
    }
    EXPECT_EQ(visit_store().header().list_head[type_challenge], 0);
}

// The output must be empty: an unanswered challenge neither prints nor prompts, and it keeps its
// slot for a later visit.
TEST_F(ReportAnswers, AnUnansweredChallengeWaits) {
    const int n = held_challenge(1, "Sysop", bob, "Bob Smith");
    play("", [] { players::report_answers(); });
    EXPECT_EQ(fake.line_output, "");
    EXPECT_EQ(visit.caller_record.slots[0], k_challenge_mark | n);
}

TEST_F(AnswerChallenges, ASlotNamingAnotherKindOfRecordEndsTheProgram) {
    const int freed = add_challenge(bob, "Bob Smith", 1, "Sysop");
    visit_store().free(freed);
    visit_store().commit(); // the file as an earlier visit left it
    // Two wrong kinds are tried: a player record, and a record that was a challenge until it was
    // freed. Carrying the challenge mark in the slot is not enough; the type in the record
    // decides.
    for (int n : {bob, freed}) {
        // Without this the message of the first round would satisfy the search in the second.
        fake.console_output.clear();
        visit.caller_record.slots[0] = static_cast<std::uint16_t>(k_challenge_mark | n);
        EXPECT_EQ(exit_code_of([] { players::answer_challenges(); }), 1) << n;
        EXPECT_NE(fake.console_output.find("QUORVEL: Incorrect record type, challenge expected, aborting . . ."),
                  std::string::npos)
            << n;
        EXPECT_TRUE(dir.exists("quorvel.er1"));
        door::open_visit_store(); // the end of the program closed it
    }
}

} // namespace
} // namespace quorvel
