// Reminders and messages of a game: the notes line, typing notes, browsing
// and deleting them, and delivering the opponent's messages once.
#include <gtest/gtest.h>

#include <cstring>

#include "datafile/store.h"
#include "game/game_record.h"
#include "main/door_file.h"
#include "notes/game_notes.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::Screen;

// The start of what the program prints when the line is lost. `screen()` cuts the output here, so
// that this text does not scroll or overwrite the rows under test.
const char k_carrier[] = "\r\n\r\n\r\r\nQUORVEL: lost carrier";

// A game between the caller (user 1, red unless `black`) and Bob (user 2),
// loaded as the current game.
class GameNotes : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
        add_player(2, "Bob Smith");
    }
    // Stores a new game at each call, so every case of a loop starts with empty note chains. The
    // copy to `visit.current_game` comes after `add`, because the record number that `chain` later
    // looks up is the stored game's.
    void load_game(bool caller_is_black = false) {
        GameRecord game {};
        game.record_type = type_game;
        game.red_number = caller_is_black ? 2 : 1;
        game.black_number = caller_is_black ? 1 : 2;
        game.to_move = 'B';
        set_filler(game, type_game);
        visit_store().add(game);
        visit.current_game = game;
    }
    // Notes of a chain, as the file holds them.
    std::vector<std::string> chain(int index) {
        // Reads the game again from the store instead of trusting `visit.current_game`, then
        // follows `next_note` until 0. It has no guard against a loop, so it must not be called on
        // a chain that was damaged on purpose.
        std::vector<std::string> texts;
        GameRecord game;
        visit_store().read(visit.current_game.record_number, game);
        for (int n = game.note_chains[index]; n != 0;) {
            NoteRecord note;
            visit_store().read(n, note);
            texts.push_back(note.text);
            n = note.next_note;
        }
        return texts;
    }
    // Types the lines, then the space bar for the announcement.
    void enter(int kind, const std::string& keys) {
        fake.type_on_line(keys + " ");
        notes::enter_notes(kind);
    }
    // The caller's screen before the line hung up.
    Screen screen() {
        // Without the marker `find` gives npos, and `substr` then keeps the whole output, so this
        // also works when the line did not hang up.
        Screen s;
        s.feed(fake.line_output.substr(0, fake.line_output.find(k_carrier)));
        return s;
    }
    // The notes line as it stands when the line hangs up at it.
    std::string notes_line() {
        // The pause lets the menu be drawn before the line goes; the hang-up then freezes it at
        // its prompt. The visit is over afterwards, so a test calls this last or opens the store
        // again.
        fake.line_output.clear();
        fake.pause(1000);
        fake.hang_up();
        exit_code_of([] { notes::notes_menu(); });
        return screen().row(23);
    }
};

TEST_F(GameNotes, ReadAndUnsendAreOfferedOnlyForChainsThatHoldNotes) {
    load_game();
    // The row is compared whole, with its 21 leading blanks, so an extra choice or a shift of the
    // line makes the test fail.
    EXPECT_EQ(notes_line(), "                     (A)dd a note  (S)end a note  (Q)uit");
}

TEST_F(GameNotes, ReadAndUnsendAreRefusedWhileTheirChainsAreEmpty) {
    load_game();
    // r and u are ignored and q leaves the menu. The result -1 means that the call returned by
    // itself, without the program exiting.
    fake.type_on_line("ruq");
    EXPECT_EQ(exit_code_of([] { notes::notes_menu(); }), -1);
    EXPECT_EQ(fake.line_output.find("Spacebar to continue   (D)elete"), std::string::npos);
}

TEST_F(GameNotes, EachPlayerIsOfferedOnlyHisOwnChains) {
    struct Case {
        bool black;
        int own_reminders, own_messages, other_reminders, other_messages;
    };
    // The numbers are indexes into `note_chains`: red has his messages in 0 and his reminders in
    // 2, black in 1 and 3. The same two calls of `enter` must therefore land in different chains
    // depending on the caller's colour.
    for (const Case c : {Case {false, 2, 0, 3, 1}, Case {true, 3, 1, 2, 0}}) {
        load_game(c.black);
        enter(notes::k_reminder, "mine\r\r");
        enter(notes::k_message, "to you\r\r");
        EXPECT_EQ(chain(c.own_reminders), std::vector<std::string> {"mine"});
        EXPECT_EQ(chain(c.own_messages), std::vector<std::string> {"to you"});
        EXPECT_TRUE(chain(c.other_reminders).empty());
        EXPECT_TRUE(chain(c.other_messages).empty());
    }
    // The game loaded last is the one with the caller as black, and both of his chains now hold a
    // note, so all the choices appear.
    EXPECT_NE(notes_line().find("(A)dd a note  (R)ead a note  (S)end a note  (U)nsend a note  (Q)uit"),
              std::string::npos);
}

TEST_F(GameNotes, ALineOfBlanksStoresAndAnnouncesNothing) {
    load_game();
    fake.line_output.clear();
    // A line of blanks is cut down to nothing and then counts as the empty line that ends the
    // entry.
    enter(notes::k_reminder, "    \r");
    EXPECT_TRUE(chain(game::k_reminders_of_red).empty());
    EXPECT_EQ(fake.line_output.find("The reminder has been stored"), std::string::npos);
}

TEST_F(GameNotes, LinesAreCutAt70CharactersAndLoseTrailingBlanks) {
    load_game();
    std::string seventy(70, 'a');
    fake.line_output.clear();
    // Three lines are typed. The first loses the blanks at both ends but keeps the two in the
    // middle. The second has 70 times a, and the b after them is dropped. In the third, one
    // backspace removes x and the next finds the line empty and does nothing, which leaves y.
    enter(notes::k_reminder, "  one  two   \r" + seventy + "b\rx\b\by\r\r");
    EXPECT_EQ(chain(game::k_reminders_of_red), (std::vector<std::string> {"one  two", seventy, "y"}));
    EXPECT_NE(fake.line_output.find("The reminder has been stored"), std::string::npos);

    GameRecord game;
    visit_store().read(visit.current_game.record_number, game);
    NoteRecord first, second;
    visit_store().read(game.note_chains[game::k_reminders_of_red], first);
    visit_store().read(first.next_note, second);
    // "one  two" takes bytes 0 to 7 and its NUL byte 8. The filler then runs from 9 to 69, which
    // is 61 bytes, and byte 70 holds the closing NUL.
    EXPECT_EQ(std::string(first.text + 9, 61), std::string(61, '_')) << "the field after the NUL holds _";
    EXPECT_EQ(first.text[70], '\0');
    EXPECT_EQ(std::string(second.text), seventy) << "a full line leaves no _";
    EXPECT_EQ(first.game_record, visit.current_game.record_number);
    EXPECT_EQ(first.chain_index, game::k_reminders_of_red);
}

TEST_F(GameNotes, EveryTerminalsEnterEndsALineAndItsBackspaceErases) {
    struct Case {
        const char* terminal;
        std::string keys;
    };
    // CR LF and CR NUL must count as one Enter; otherwise the second byte would make an empty line
    // and end the entry after "one". The CR NUL keys carry their length of 12, because a plain
    // literal would stop at the first NUL. The literal after \x7f is split, since the e would be
    // read as another hex digit. Cursor sequences must vanish as a whole, without leaving their
    // letters in the text.
    const Case cases[] = {
        {"Enter as CR LF", "one\r\ntwo\r\n\r\n"},
        {"Enter as CR NUL", std::string("one\r\0two\r\0\r\0", 12)},
        {"Backspace as byte 127", "onx\x7f" "e\rtwo\r\r"},
        {"the Delete key", "onx\x1b[3~e\rtwo\r\r"},
        {"cursor keys typed along", "o\x1b[Dn\x1bOAe\rtw\x1b[1;5Co\r\r"},
    };
    for (const Case& c : cases) {
        load_game();
        enter(notes::k_reminder, c.keys);
        EXPECT_EQ(chain(game::k_reminders_of_red), (std::vector<std::string> {"one", "two"})) << c.terminal;
    }
}

TEST_F(GameNotes, CtrlXStartsTheLineAgain) {
    load_game();
    // \x18 is Ctrl-X: it discards "wrong", and what follows becomes the line.
    enter(notes::k_message, "wrong\x18right\r\r");
    EXPECT_EQ(chain(game::k_messages_from_red), std::vector<std::string> {"right"});
}

TEST_F(GameNotes, LinesEnteredBeforeAHangUpAreKept) {
    load_game();
    fake.type_on_line("first\rsecond\rhalf a li");
    fake.pause(1000);
    fake.hang_up();
    // Each line is stored when its Enter arrives, not at the end of the entry. "half a li" had no
    // Enter before the line was lost and so is not kept.
    EXPECT_EQ(exit_code_of([] { notes::enter_notes(notes::k_message); }), 100);
    // The visit has ended, so the store is opened again before `chain` can read from it.
    door::open_visit_store();
    EXPECT_EQ(chain(game::k_messages_from_red), (std::vector<std::string> {"first", "second"}));
}

TEST_F(GameNotes, DeletingRelinksTheChainWhereverTheNoteStood) {
    struct Case {
        const char* what;
        std::string keys; // per note: space keeps it, d deletes it
        std::vector<std::string> left;
    };
    // One key per note, in chain order. After a deletion browsing goes on with the following note:
    // "d  " removes "one" and then keeps "two" and "three". "ddd" also covers a chain that becomes
    // empty.
    const Case cases[] = {
        {"first", "d  ", {"two", "three"}},
        {"middle", " d ", {"one", "three"}},
        {"last", "  d", {"one", "two"}},
        {"all", "ddd", {}},
    };
    for (const Case& c : cases) {
        load_game();
        enter(notes::k_reminder, "one\rtwo\rthree\r\r");
        fake.type_on_line(c.keys);
        notes::browse_notes(notes::k_reminder);
        EXPECT_EQ(chain(game::k_reminders_of_red), c.left) << c.what;
    }
}

TEST_F(GameNotes, BrowsingShowsEachNoteWithItsPrompt) {
    load_game();
    enter(notes::k_reminder, "watch the king row\r\r");
    fake.line_output.clear();
    fake.pause(1000);
    // Hanging up at the prompt keeps the note and its prompt as the last thing on the screen.
    fake.hang_up();
    exit_code_of([] { notes::browse_notes(notes::k_reminder); });
    Screen s = screen();
    EXPECT_NE(s.row(23).find("watch the king row"), std::string::npos);
    EXPECT_NE(s.row(24).find("Spacebar to continue   (D)elete   (Q)uit"), std::string::npos);
}

TEST_F(GameNotes, ThreeLinesAreDeliveredAsOneMessageAndThenGone) {
    load_game();
    enter(notes::k_message, "one\rtwo\rthree\r\r");
    // Changing the user number is enough to make the same visit Bob's: the messages from red are
    // then the ones addressed to him.
    visit.door.user_number = 2; // Bob, black, opens the game
    fake.line_output.clear();
    fake.pause(1000);
    fake.hang_up();
    exit_code_of([] { notes::deliver_messages(); });
    Screen s = screen();
    // The box grows with the text: heading on row 6, top edge on 7, the three lines on 8 to 10,
    // bottom edge on 11 and the prompt on 12.
    EXPECT_NE(s.row(6).find("A message from Sysop"), std::string::npos) << s.dump();
    EXPECT_EQ(s.text(7, 3, 1), "┌");
    EXPECT_NE(s.row(8).find("one"), std::string::npos);
    EXPECT_NE(s.row(10).find("three"), std::string::npos);
    EXPECT_EQ(s.text(11, 3, 1), "└");
    EXPECT_NE(s.row(12).find("Spacebar to continue"), std::string::npos);
    door::open_visit_store();
    // The line was lost at the prompt of the last screen, yet the message counts as delivered.
    // Showing the last screen is what decides, not the key that leaves it.
    EXPECT_TRUE(chain(game::k_messages_from_red).empty());
    EXPECT_EQ(visit_store().header().list_head[type_note], 0) << "every delivered note is released";
}

TEST_F(GameNotes, ElevenMessagesFillAScreenOfTenAndAScreenOfOne) {
    load_game();
    std::string keys;
    for (int i = 1; i <= 11; ++i) keys += "line " + std::to_string(i) + "\r";
    enter(notes::k_message, keys + "\r");
    visit.door.user_number = 2;
    fake.line_output.clear();
    // One space leaves the first screen; the hang-up then comes at the second, which is what
    // `screen()` returns.
    fake.type_on_line(" ");
    fake.pause(1000);
    fake.hang_up();
    exit_code_of([] { notes::deliver_messages(); });
    const std::string& out = fake.line_output;
    std::size_t second = out.find("\x1b[H\x1b[2J", out.find("line 10"));
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(out.find("A message from Sysop", second), std::string::npos) << "the heading again";
    Screen s = screen();
    EXPECT_NE(s.row(8).find("line 11"), std::string::npos);
    EXPECT_EQ(s.text(9, 3, 1), "└");
}

// Eleven lines from the caller to Bob, whose visit ends at the first of
// their two screens, by a lost carrier or by the idle time-out: all eleven
// wait for his next visit, and the minutes of a visit that timed out are
// charged all the same.
class MessageCutShort : public GameNotes, public ::testing::WithParamInterface<bool> {};

TEST_P(MessageCutShort, BeforeItsLastScreenItIsKeptWholeForTheNextVisit) {
    // true loses the carrier. With false nothing more arrives after the pause, and the idle limit
    // ends the visit. Both exit with 100, so the code alone does not tell them apart.
    const bool hang_up = GetParam();
    load_game();
    std::string keys;
    for (int i = 1; i <= 11; ++i) keys += "line " + std::to_string(i) + "\r";
    enter(notes::k_message, keys + "\r");
    const int caller = visit.caller_record.record_number;
    // Taken before delivery starts, as the value to compare with. The record looked at is that of
    // the caller who opened the visit; changing `user_number` below does not change which record
    // is read.
    const StoredTime last_on = stored_player(caller).last_on;
    visit.door.user_number = 2;
    fake.pause(1000);
    if (hang_up) fake.hang_up();
    EXPECT_EQ(exit_code_of([] { notes::deliver_messages(); }), 100);
    EXPECT_NE(fake.line_output.find("line 10"), std::string::npos) << "the first screen was shown";
    door::open_visit_store();
    EXPECT_EQ(chain(game::k_messages_from_red).size(), 11u);
    if (!hang_up) {
        EXPECT_GT(stored_player(caller).last_on, last_on) << "the minutes were charged";
    }
}

INSTANTIATE_TEST_SUITE_P(LostCarrierOrTimeOut, MessageCutShort, ::testing::Bool());

TEST_F(GameNotes, AnUnsentMessageIsNeverShown) {
    load_game();
    enter(notes::k_message, "oops\r\r");
    // d deletes the one message before Bob has looked. His delivery must then print nothing at
    // all, not even the heading.
    fake.type_on_line("d");
    notes::browse_notes(notes::k_message);
    visit.door.user_number = 2;
    fake.line_output.clear();
    notes::deliver_messages();
    EXPECT_EQ(fake.line_output, "");
}

TEST_F(GameNotes, AChainThatLoopsIsFollowedOnlyOnce) {
    load_game();
    enter(notes::k_reminder, "one\rtwo\r\r");
    // The head is found in `visit.current_game`, so entering a note has to update the copy in
    // memory as well as the stored game.
    int head = visit.current_game.note_chains[game::k_reminders_of_red];
    NoteRecord first, second;
    visit_store().read(head, first);
    visit_store().read(first.next_note, second);
    second.next_note = static_cast<std::int16_t>(head); // a damaged file: the chain loops
    visit_store().write(first.next_note, second);
    // Far more spaces than two notes need. Browsing has to return by itself, which the -1 shows,
    // after "one" and "two", although the second note points back to the first.
    fake.type_on_line("                                        ");
    EXPECT_EQ(exit_code_of([] { notes::browse_notes(notes::k_reminder); }), -1);
    fake.line_output.clear();
    enter(notes::k_reminder, "three\r\r"); // finds a tail without hanging
}

} // namespace
} // namespace quorvel
