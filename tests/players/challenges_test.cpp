// The challenges menu's dialogues as a caller meets them: issuing a
// challenge with its refusals, the paged challenge table, and retracting.
#include <gtest/gtest.h>

#include "datafile/store.h"
#include "players/challenge_fixture.h"
#include "players/challenges.h"
#include "session/visit.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::Screen;
using Lines = std::vector<std::string>;

// Plays the dialogues for issuing, listing and retracting challenges by typing keys and comparing
// the screen and the data file with what is expected. Tests that need the visit afterwards use
// play, which demands that the step returns; screen_after hangs up at the last prompt and ends the
// visit, so it comes last. The caller's slots live both in visit.caller_record and in record 1,
// and set-up code writes whichever copy a check depends on. Issuing fills a slot of both players
// and adds a record to the challenge list; retracting undoes all three.
class IssueChallenge : public testing::ChallengeTest {};

// The typed letter is not what is stored: b becomes 'a', r becomes 'b' and c stays 'c'. Users 2, 3
// and 4 are challenged in turn, so the caller's slots 0, 1 and 2 fill up, which is the user - 2
// below.
TEST_F(IssueChallenge, EachColourChoiceIsStoredWithBothSlotsNamingTheChallenge) {
    struct Case {
        const char* name;
        const char* key;
        char colour_choice;
    };
    const Case cases[] = {{"Bob Smith", "b", 'a'}, {"Carol", "r", 'b'}, {"Dave", "c", 'c'}};
    int user = 2;
    for (const Case& c : cases) {
        const int record = add_player(user, c.name);
        // A new time for each round, so that stamp_time and last_on must come from this challenge
        // and not from the one before.
        fake.wall += 100;
        // The keys are the name and Return, y to take the player offered, then the colour.
        play(std::string(c.name) + "\ry" + c.key, [] { players::issue_challenge(); });

        // New challenges go to the end of the list, so its tail is the one just issued.
        const int n = visit_store().header().list_tail[type_challenge];
        const auto challenge = stored<ChallengeRecord>(n);
        EXPECT_EQ(challenge.record_type, type_challenge) << c.name;
        EXPECT_EQ(challenge.colour_choice, c.colour_choice) << c.name;
        EXPECT_EQ(challenge.challenger, 1);
        EXPECT_EQ(challenge.challengee, user);
        EXPECT_STREQ(challenge.challenger_name, "Sysop");
        EXPECT_STREQ(challenge.challengee_name, c.name);
        EXPECT_EQ(challenge.answer, 0);
        // Choosing a coin toss stores only the choice; the toss waits until the challenge is
        // accepted.
        EXPECT_EQ(challenge.toss_result, 0);
        EXPECT_EQ(challenge.stamp_time, fake.wall);

        const std::uint16_t slot = k_challenge_mark | n;
        EXPECT_EQ(stored_player(record).slots[0], slot) << c.name;
        EXPECT_EQ(visit.caller_record.slots[user - 2], slot);
        EXPECT_EQ(stored_player(1).slots[user - 2], slot);
        EXPECT_EQ(stored_player(1).last_on, fake.wall);
        ++user;
    }
}

// A lower-case part of the name is enough to find Bob Smith. The line hangs up at the colour
// question, which leaves the menu on the screen.
TEST_F(IssueChallenge, TheColourMenuFollowsTheChosenPlayer) {
    add_player(2, "Bob Smith");
    Screen menu = screen_after("bob\ry", [] { players::issue_challenge(); });
    EXPECT_EQ(box_lines(menu), (Lines {"B  I'll play black (first move)", "R  I'll play red",
                                       "C  Toss a coin determine black", "Q  Quit to main menu"}))
        << menu.dump();
    EXPECT_EQ(menu.text(16, 31, 16), "Your Selection ?");
}

// The whole file is compared, so quitting may not even renew the caller's last_on time.
TEST_F(IssueChallenge, QAtTheColourMenuStoresNothing) {
    add_player(2, "Bob Smith");
    const std::string file_before = stored_data(dir);
    play("bob\ryq", [] { players::issue_challenge(); });
    EXPECT_EQ(stored_data(dir), file_before);
    EXPECT_EQ(visit.caller_record.slots[0], 0);
}

// Each box needs a space to close it. Where a player was found, a y comes before the refusal, even
// when the caller named himself; where none was found there is nothing to confirm.
TEST_F(IssueChallenge, EveryRefusalHasItsBox) {
    add_player(2, "Bob Smith");
    const int carol = add_player(3, "Carol");
    const int dave = add_player(4, "Dave");
    PlayerRecord refusing = stored_player(carol);
    refusing.option_bits |= k_refuses_challenges;
    visit_store().write(carol, refusing);
    PlayerRecord busy = stored_player(dave);
    // Five non-zero slots reach the maximum of 5. No records were stored under these numbers, as a
    // slot counts as taken by its value alone.
    for (int i = 0; i < 5; ++i) busy.slots[i] = static_cast<std::uint16_t>(100 + i);
    visit_store().write(dave, busy);

    struct Case {
        const char* what;
        std::string keys;
        Lines box;
    };
    const Case cases[] = {
        {"no such player", "zed\r ", {"", "Sorry, there is no", "zed", "currently playing check!"}},
        {"'?' and more is a name", "?b\r ", {"", "Sorry, there is no", "?b", "currently playing check!"}},
        {"refuses", "carol\ry ", {"", "Carol", "is not accepting challenges!"}},
        {"at the maximum", "dave\ry ",
         {"Dave", "is already playing or", "challenging in the maximum", "number of games!", "",
          "(Current maximum is 5)"}},
        {"himself", "sysop\ry ", {"", "You can't play against yourself!"}},
    };
    for (const Case& c : cases) {
        play(c.keys, [] { players::issue_challenge(); });
        Screen screen;
        screen.feed(fake.line_output);
        EXPECT_EQ(box_lines(screen), c.box) << c.what << "\n" << screen.dump();
        EXPECT_EQ(screen.text(16, 29, 20), "Spacebar to continue") << c.what;
    }
    EXPECT_EQ(visit_store().header().list_head[type_challenge], 0);
}

// Several refusals can apply at once, and the caller sees only the first. Here the refusal of
// challenges wins over playing oneself, and a full set of slots wins over both.
TEST_F(IssueChallenge, ChecksComeInOrder) {
    add_player(2, "Bob Smith");
    // A caller who refuses challenges and names himself is told he refuses.
    visit.caller_record.option_bits |= k_refuses_challenges;
    // The flag is set in both copies of the caller, since as the person challenged he is looked up
    // like other players.
    visit_store().write(1, visit.caller_record);
    play("sysop\ry ", [] { players::issue_challenge(); });
    Screen refused;
    refused.feed(fake.line_output);
    EXPECT_EQ(box_lines(refused), (Lines {"", "Sysop", "is not accepting challenges!"}));

    // The caller's own maximum comes before any question.
    for (int i = 0; i < 5; ++i) visit.caller_record.slots[i] = static_cast<std::uint16_t>(200 + i);
    // One space is all that is typed: it closes the box, and no name is asked for. The slots were
    // filled only in caller_record, so that is the copy the maximum is counted from.
    play(" ", [] { players::issue_challenge(); });
    Screen full;
    full.feed(fake.line_output);
    EXPECT_EQ(box_lines(full), (Lines {"", "You already have the maximum", "number of games and challenges!", "",
                                       "(Current maximum is 5)"}));
}

TEST_F(IssueChallenge, AMaximumBeyondTheSlotsIsHeldToThem) {
    // With 30 allowed, filling all slots would never reach the maximum unless it is first cut down
    // to the number of slots. Row 7 below is the second text row of the box, after an empty one.
    visit_store().header().max_games = 30;
    for (auto& slot : visit.caller_record.slots) slot = 300;
    play(" ", [] { players::issue_challenge(); });
    Screen screen;
    screen.feed(fake.line_output);
    EXPECT_EQ(screen.find_row("You already have the maximum"), 7) << screen.dump();
    EXPECT_EQ(visit_store().header().list_head[type_challenge], 0);
}

// The search finds the letters anywhere in a name and ignores case: "ob" is in Bob and in ROBERT
// but not in Alice. Matches are offered in the order of the player list.
TEST_F(IssueChallenge, ObFindsBobSmithThenRobert) {
    add_player(2, "Bob Smith", 3, 1, 0);
    add_player(3, "Alice");
    add_player(4, "ROBERT", 7, 2, 1);
    Screen first = screen_after("ob\r", [] { players::issue_challenge(); });
    EXPECT_EQ(box_lines(first), (Lines {"Bob Smith", "", "Games won  : 3", "Games lost : 1", "Draws      : 0",
                                        "Last on    : 12/22/25"}));
    EXPECT_EQ(first.text(16, 30, 17), "Challenge (Y/N/Q)");
}

TEST_F(IssueChallenge, NMovesOnToTheNextMatch) {
    add_player(2, "Bob Smith");
    add_player(3, "Alice");
    add_player(4, "ROBERT", 7, 2, 1);
    // The n passes over Bob Smith, the y takes ROBERT and the b chooses black, so only one
    // challenge is stored and the list head names it.
    play("ob\rnyb", [] { players::issue_challenge(); });
    const auto challenge = stored<ChallengeRecord>(visit_store().header().list_head[type_challenge]);
    EXPECT_EQ(challenge.challengee, 4);
    EXPECT_STREQ(challenge.challengee_name, "ROBERT");
    const std::size_t bob = fake.line_output.find("Bob Smith");
    const std::size_t robert = fake.line_output.find("ROBERT");
    EXPECT_LT(bob, robert);
    EXPECT_EQ(fake.line_output.find("Alice"), std::string::npos);
}

// Since the name did match somebody, running out of candidates must not be reported as an unknown
// player. Both key sequences end the dialogue with no box to dismiss.
TEST_F(IssueChallenge, AllCandidatesRefusedOrQEndsWithoutAMessage) {
    add_player(2, "Bob Smith");
    add_player(3, "ROBERT");
    for (const char* keys : {"ob\rnn", "ob\rq"}) {
        play(keys, [] { players::issue_challenge(); });
        EXPECT_EQ(fake.line_output.find("Sorry, there is no"), std::string::npos) << keys;
        EXPECT_EQ(fake.line_output.find("Spacebar to continue"), std::string::npos) << keys;
    }
    EXPECT_EQ(visit_store().header().list_head[type_challenge], 0);
}

// The space leaves the player list and the line hangs up at the repeated question. The list has
// been overwritten by then, so it is looked for in the output and not on the screen.
TEST_F(IssueChallenge, QuestionMarkAloneListsThePlayersThenAsksAgain) {
    add_player(2, "Bob Smith");
    Screen screen = screen_after("?\r ", [] { players::issue_challenge(); });
    EXPECT_NE(fake.line_output.find("Name                              Won  Lost  Tied"), std::string::npos);
    EXPECT_NE(fake.line_output.find("Bob Smith"), std::string::npos);
    EXPECT_EQ(box_lines(screen), (Lines {"", "Which player would you", "like to challenge?", "",
                                         "('?' for a list of players)"}))
        << screen.dump();
}

class ChallengeTable : public testing::ChallengeTest {
protected:
    // Returns the table as it stands at the prompt reached after the keys. The visit is over
    // afterwards, so a test can call this once only.
    Screen table(players::ChallengeList mode, const std::string& keys = "") {
        return screen_after(keys, [mode] { players::list_challenges(mode); });
    }
};

// Of the five, the third does not involve the caller, the fourth is his but accepted, and the
// fifth is neither his nor open, which leaves two rows.
TEST_F(ChallengeTable, YourChallengesAreThoseByAndToTheCallerNotAnswered) {
    add_challenge(1, "Sysop", 2, "Bob Smith");
    add_challenge(3, "Carol", 1, "Sysop");
    add_challenge(2, "Bob Smith", 3, "Carol");
    add_challenge(1, "Sysop", 4, "Dave", 'a', 'A');
    add_challenge(4, "Dave", 2, "Bob Smith", 'b', 'R');

    Screen yours = table(players::ChallengeList::yours);
    std::string top = "    ┌";
    for (int i = 0; i < 67; ++i) top += "─";
    EXPECT_EQ(yours.row(4), top + "┐");
    const std::string left = "    │ ";
    const std::string right = " │";
    // Names are lined up on the "vs.": the challenger is right-aligned in 30 columns and the
    // challengee left-aligned in 30. With the 5 for " vs. " that makes 65, and a space at each
    // side gives the 67 of the border.
    EXPECT_EQ(yours.row(5), left + std::string(20, ' ') + "Challenger vs. Challengee" + std::string(20, ' ') + right);
    EXPECT_EQ(yours.row(7), left + std::string(25, ' ') + "Sysop vs. Bob Smith" + std::string(21, ' ') + right);
    EXPECT_EQ(yours.row(8), left + std::string(25, ' ') + "Carol vs. Sysop" + std::string(25, ' ') + right);
    // The bottom border follows the last row directly and carries the prompt.
    EXPECT_EQ(yours.text(9, 5, 1), "└");
    EXPECT_EQ(yours.text(9, 29, 20), "Spacebar to continue");
    EXPECT_EQ(yours.find_row("Dave"), 0);
}

// The accepted challenge lies between the two open ones in the list, yet they appear in rows 7 and
// 8: a hidden record takes no row.
TEST_F(ChallengeTable, AllChallengesHideOnlyAnsweredOnes) {
    add_challenge(1, "Sysop", 2, "Bob Smith");
    add_challenge(1, "Sysop", 4, "Dave", 'a', 'A');
    add_challenge(2, "Bob Smith", 3, "Carol");
    add_challenge(4, "Dave", 2, "Bob Smith", 'b', 'R');

    Screen all = table(players::ChallengeList::all);
    EXPECT_NE(all.row(7).find("Sysop vs. Bob Smith"), std::string::npos) << all.dump();
    EXPECT_NE(all.row(8).find("Bob Smith vs. Carol"), std::string::npos);
    EXPECT_EQ(all.find_row("Dave"), 0);
}

// An empty table means nothing to show, not an empty list: first the list holds only an answered
// challenge, then an open one between two other players.
TEST_F(ChallengeTable, NoChallengesGiveTheirBox) {
    add_challenge(2, "Bob Smith", 3, "Carol", 'a', 'R');
    play(" ", [] { players::list_challenges(players::ChallengeList::all); });
    Screen all;
    all.feed(fake.line_output);
    EXPECT_EQ(box_lines(all), (Lines {"", "There aren't any challenges!"}));

    add_challenge(2, "Bob Smith", 3, "Carol");
    play(" ", [] { players::list_challenges(players::ChallengeList::yours); });
    Screen yours;
    yours.feed(fake.line_output);
    EXPECT_EQ(box_lines(yours), (Lines {"", "You have no challenges issued", "to other players!"}));
}

class ChallengePages : public ChallengeTable {
protected:
    // Open challenges between players 2 and 3, which appear only when all are listed. The numbered
    // names tell which page a row is on; the temporary string lives until add_challenge has
    // returned.
    void add_shown(int count) {
        for (int i = 1; i <= count; ++i) add_challenge(2, ("Player " + std::to_string(i)).c_str(), 3, "Carol");
    }
    // Records that stay on the list but are never shown, to set the count of records apart from
    // the count of rows.
    void add_answered(int count) {
        for (int i = 0; i < count; ++i) add_challenge(2, "Answered", 3, "Carol", 'a', 'A');
    }
};

// Rows 7 to 20 hold the 14 challenges and row 21 the border with the prompt, so Player 15 must
// wait for the next page.
TEST_F(ChallengePages, APageHolds14RowsOnA24RowScreen) {
    add_shown(16);
    Screen first = table(players::ChallengeList::all);
    EXPECT_NE(first.row(20).find("Player 14 vs. Carol"), std::string::npos) << first.dump();
    EXPECT_EQ(first.text(21, 5, 1), "└");
    EXPECT_NE(first.row(21).find(" Spacebar to continue   Q to quit "), std::string::npos);
    EXPECT_EQ(first.find_row("Player 15"), 0);
}

TEST_F(ChallengePages, SpaceShowsTheNextPageAndQStopsAtOnce) {
    add_shown(16);
    play(" q", [] { players::list_challenges(players::ChallengeList::all); });
    EXPECT_NE(fake.line_output.find("Player 16"), std::string::npos);

    play("q", [] { players::list_challenges(players::ChallengeList::all); });
    EXPECT_EQ(fake.line_output.find("Player 15"), std::string::npos);
    // The page prompt begins with the same words, so the search includes the two backspaces that
    // follow the closing prompt only.
    EXPECT_EQ(fake.line_output.find(" Spacebar to continue   \b\b"), std::string::npos) << "no closing prompt after Q";
}

// The page is full and three records still follow, but all are hidden. The prompt to turn the page
// must therefore wait for a row to show, or the caller would be led to an empty page.
TEST_F(ChallengePages, ThePagePromptComesOnlyBeforeARowThatIsShown) {
    add_shown(14);
    add_answered(3);
    Screen screen = table(players::ChallengeList::all);
    EXPECT_NE(screen.row(20).find("Player 14"), std::string::npos) << screen.dump();
    EXPECT_EQ(screen.row(21).find("Q to quit"), std::string::npos);
    EXPECT_NE(screen.row(21).find(" Spacebar to continue "), std::string::npos);
}

// With one open challenge behind the hidden ones there is a second page. It begins at row 7 again,
// with nothing left of the first, and the closing prompt comes right below its only row.
TEST_F(ChallengePages, AShownRowAfterHiddenOnesStartsTheNextPage) {
    add_shown(14);
    add_answered(3);
    add_challenge(3, "Carol", 2, "Last One");
    Screen second = table(players::ChallengeList::all, " ");
    EXPECT_NE(second.row(7).find("Carol vs. Last One"), std::string::npos) << second.dump();
    EXPECT_EQ(second.find_row("Player"), 0);
    EXPECT_NE(second.row(8).find("Spacebar to continue"), std::string::npos);
}

class RetractChallenge : public testing::ChallengeTest {};

// The typed text is matched against the challengee's name, and the figures shown are his and not
// the caller's.
TEST_F(RetractChallenge, AMatchIsOfferedWithTheChallengeesStatistics) {
    const int bob = add_player(2, "Bob Smith", 4, 0, 1);
    held_challenge(1, "Sysop", bob, "Bob Smith");
    Screen offer = screen_after("smi\r", [] { players::retract_challenge(); });
    EXPECT_EQ(box_lines(offer), (Lines {"Bob Smith", "", "Games won  : 4", "Games lost : 0", "Draws      : 1",
                                        "Last on    : 12/22/25"}))
        << offer.dump();
    EXPECT_EQ(offer.text(16, 24, 30), "Retract the challenge? (Y/N/Q)");
}

// Both slots and the record have to go together: a slot left behind would name a freed record,
// which a later log-on would refuse as the wrong type.
TEST_F(RetractChallenge, YClearsBothSlotsAndFreesTheRecord) {
    const int bob = add_player(2, "Bob Smith", 4, 0, 1);
    const int n = held_challenge(1, "Sysop", bob, "Bob Smith");
    fake.wall += 500;
    play("smi\ry", [] { players::retract_challenge(); });
    EXPECT_EQ(stored_player(bob).slots[0], 0);
    EXPECT_EQ(stored_player(1).slots[0], 0);
    EXPECT_EQ(visit.caller_record.slots[0], 0);
    EXPECT_EQ(stored_player(1).last_on, fake.wall);
    EXPECT_EQ(stored<ChallengeRecord>(n).record_type, type_free);
    EXPECT_EQ(visit_store().header().list_head[type_challenge], 0);
    EXPECT_NE(dir.read("quorvel.log").find(" challenge retracted from user 2 \"Bob Smith\"\n"), std::string::npos);
}

// Unlike issuing, which ends when the candidates run out, retracting returns to its question. The
// second challenge must still be stored, as declining changes nothing.
TEST_F(RetractChallenge, NGoesOnAndThenAsksForANameAgain) {
    const int bob = add_player(2, "Bob Smith");
    const int robert = add_player(3, "ROBERT");
    held_challenge(1, "Sysop", bob, "Bob Smith");
    const int second = held_challenge(1, "Sysop", robert, "ROBERT");
    Screen screen = screen_after("ob\rnn", [] { players::retract_challenge(); });
    EXPECT_LT(fake.line_output.find("Bob Smith"), fake.line_output.find("ROBERT"));
    EXPECT_EQ(box_lines(screen), (Lines {"", "Retract your challenge", "to which player?", "",
                                         "('?' for a list of challenges)"}))
        << screen.dump();
    EXPECT_EQ(stored<ChallengeRecord>(second).record_type, type_challenge);
}

// "sys" does match the challengee of this challenge, the caller himself, so only the check of who
// issued it keeps it out.
TEST_F(RetractChallenge, OnlyChallengesTheCallerIssuedAreSearched) {
    const int bob = add_player(2, "Bob Smith");
    held_challenge(bob, "Bob Smith", 1, "Sysop");
    play("sys\r \r", [] { players::retract_challenge(); });
    // The caller is record 1 and Bob record 2, so the challenge is record 3. The keys closed the
    // box with a space and left the repeated question with an empty name.
    EXPECT_EQ(visit.caller_record.slots[0], k_challenge_mark | 3);
    Screen screen = screen_after("sys\r", [] { players::retract_challenge(); });
    EXPECT_EQ(box_lines(screen), (Lines {"", "You have no challenges to", "sys"})) << screen.dump();
}

// A slot in use is not enough: 12 lacks the challenge mark. The box comes before any question, so
// a single space ends the step.
TEST_F(RetractChallenge, ACallerWithoutChallengesIsToldSo) {
    visit.caller_record.slots[0] = 12; // a game
    play(" ", [] { players::retract_challenge(); });
    Screen screen;
    screen.feed(fake.line_output);
    EXPECT_EQ(box_lines(screen), (Lines {"", "You have no challenges issued", "to other players!"}));
}

// The space closes the table and the empty name leaves the question, with the challenge still on
// its list.
TEST_F(RetractChallenge, QuestionMarkListsYourChallenges) {
    const int bob = add_player(2, "Bob Smith");
    held_challenge(1, "Sysop", bob, "Bob Smith");
    play("?\r \r", [] { players::retract_challenge(); });
    EXPECT_NE(fake.line_output.find("Challenger vs. Challengee"), std::string::npos);
    EXPECT_NE(visit_store().header().list_head[type_challenge], 0);
}

// User 9 has no player record, so the box has a name and no figures. Retracting must still free
// the caller's slot and the challenge, and Bob, the only other player, must stay as he was byte
// for byte.
TEST_F(RetractChallenge, AChallengeeWithoutARecordIsShownByTheStoredName) {
    const int bob = add_player(2, "Bob Smith");
    const PlayerRecord bob_before = stored_player(bob);
    const int n = add_challenge(1, "Sysop", 9, "Ghost");
    give_slot(1, k_challenge_mark | n);
    play("gho\ry", [] { players::retract_challenge(); });
    Screen screen;
    screen.feed(fake.line_output);
    EXPECT_EQ(box_lines(screen), (Lines {"Ghost"}));
    EXPECT_EQ(visit.caller_record.slots[0], 0);
    EXPECT_EQ(stored<ChallengeRecord>(n).record_type, type_free);
    const PlayerRecord bob_after = stored_player(bob);
    EXPECT_EQ(std::memcmp(&bob_before, &bob_after, sizeof bob_after), 0) << "no other player is written";
}

// The answered challenge has to stay until its answer is reported to the caller, so it is treated
// as no match even though he issued it and the name fits.
TEST_F(RetractChallenge, AnAnsweredChallengeCannotBeRetracted) {
    const int bob = add_player(2, "Bob Smith");
    const int n = add_challenge(1, "Sysop", bob, "Bob Smith", 'a', 'A');
    give_slot(1, k_challenge_mark | n);
    play("bob\r \r", [] { players::retract_challenge(); });
    EXPECT_NE(fake.line_output.find("You have no challenges to"), std::string::npos);
    EXPECT_EQ(stored<ChallengeRecord>(n).record_type, type_challenge);
}

TEST_F(ChallengeTable, ARecordOfAnotherTypeOnTheChallengeListEndsTheProgram) {
    add_player(2, "Bob Smith");
    // Record 2 is Bob's player record, so the walk along the list meets a wrong type at its first
    // step and must stop before showing it as a challenge.
    visit_store().header().list_head[type_challenge] = 2; // a damaged header
    EXPECT_EQ(exit_code_of([] { players::list_challenges(players::ChallengeList::all); }), 1);
    EXPECT_NE(fake.line_output.find("QUORVEL: Incorrect record type, challenge expected, aborting . . ."),
              std::string::npos)
        << fake.line_output;
    EXPECT_TRUE(dir.exists("quorvel.er1"));
}

} // namespace
} // namespace quorvel
