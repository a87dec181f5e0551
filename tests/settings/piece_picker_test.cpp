// The piece picker as the caller walks it: the screen it opens on, the
// item and set cursors, what S stores, and when the choice reaches the file.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/piece_picker.h"
#include "settings/settings_fixture.h"

namespace quorvel {
namespace {

using testing::Colour;
using testing::Screen;

// Walks the piece picker by keys and checks its two cursors, the sample pieces and the caller's
// record. One cursor runs over eight items, the four piece characters and then the four team
// identifiers; S switches to the other, which runs over the 58 characters of the set, and a second
// S stores the character there. The record in memory changes at once, but the file gets the choice
// only when the visit writes the record, which the second fixture tests with whole visits.
class PiecePicker : public testing::SettingsTest {};

TEST_F(PiecePicker, OpensOnTheBlackKingWithItsLabel) {
    Screen screen = screen_after("", settings::select_pieces);
    EXPECT_EQ(screen.text(7, 9, 1), "┌") << screen.dump();
    EXPECT_EQ(screen.text(7, 70, 1), "┐");
    // The set fills columns 11 to 68. The screen gives it as UTF-8 while the record holds code
    // page 437 bytes, so the last character, √, is '\xFB' in the cases below.
    EXPECT_EQ(screen.text(10, 11, 58),
              "\\{[(<≤« »≥>)}]/:?▲▼*-_|^.BKLNOPQRXbklnopqrxαΓπΦΘΩ∞∩≡°⌠⌡÷∙√")
        << "set index c stands at column 11 + c";
    EXPECT_EQ(screen.text(8, 30, 20), "  O    o    X    x  ");
    EXPECT_EQ(screen.cell(8, 32).foreground, Colour::red) << "the black pieces in red";
    EXPECT_EQ(screen.cell(8, 42).foreground, Colour::cyan) << "the red pieces in cyan";
    // The items start at column 36: piece_chars takes 36 to 39 and team_identifiers, blank here,
    // 40 to 43. The item cursor on row 15 stands at 36 plus the item's index, so item 7 is at 43.
    EXPECT_EQ(screen.text(14, 33, 14), "-> OoXx     <-");
    EXPECT_EQ(screen.text(15, 36, 8), "^       ");
    EXPECT_EQ(screen.text(17, 13, 53), "(N)ext piece   (P)rev piece   (S)elect piece   (Q)uit");
    EXPECT_EQ(screen.row(19), std::string(16, ' ') + "Select the character to use for the black king");
    EXPECT_EQ(screen.cursor_row(), 15);
    EXPECT_EQ(screen.cursor_column(), 36);
}

TEST_F(PiecePicker, PreviousFromTheFirstItemIsRedsRightIdentifier) {
    Screen screen = screen_after("p", settings::select_pieces);
    EXPECT_EQ(screen.text(15, 36, 8), "       ^") << screen.dump();
    EXPECT_EQ(screen.row(19), std::string(17, ' ') + "Select the right identifier for the red team");
    EXPECT_EQ(screen.cursor_column(), 43);
}

TEST_F(PiecePicker, SelectPutsTheSetCursorUnderTheCharacterInUse) {
    Screen screen = screen_after("sN", settings::select_pieces);
    EXPECT_EQ(screen.text(11, 40, 2), " ^") << "from O (index 29) on to P";
    EXPECT_EQ(screen.cursor_row(), 11);
    EXPECT_EQ(screen.cursor_column(), 41);
}

TEST_F(PiecePicker, AStoredCharacterChangesTheItemLineAndTheSampleAtOnce) {
    Screen screen = screen_after("sns", settings::select_pieces);
    EXPECT_EQ(visit.caller_record.piece_chars[0], 'P');
    EXPECT_EQ(screen.text(14, 33, 14), "-> PoXx     <-") << screen.dump();
    EXPECT_EQ(screen.text(8, 30, 5), "  P  ");
    EXPECT_EQ(screen.text(11, 41, 1), " ") << "the set cursor is gone";
    EXPECT_EQ(stored_caller().piece_chars[0], 'O') << "the picker does not write the record";
}

TEST_F(PiecePicker, TheSetCursorWrapsAtBothEnds) {
    visit.caller_record.piece_chars[0] = '\\';
    // The backslash is index 0, so one step back lands on index 57, at column 11 + 57 = 68.
    Screen screen = screen_after("sp", settings::select_pieces);
    EXPECT_EQ(screen.text(11, 11, 1), " ") << screen.dump();
    EXPECT_EQ(screen.text(11, 68, 1), "^");
}

TEST_F(PiecePicker, WhatEachWalkStores) {
    struct Case {
        // 0 to 3 pick a piece character, 4 to 7 a team identifier. The keys themselves must move
        // the item cursor there: nnn for item 3, or a single p for item 7.
        int item;
        char before;
        std::string keys;
        char after;
    };
    const Case cases[] = {
        {0, '\\', "sps", '\xFB'},  // P from index 0 to 57
        {0, '\xFB', "sNS", '\\'},  // N from 57 to 0
        {0, 'Z', "ss", '\\'},      // a character not in the set starts at index 0
        {0, 'O', "snq", 'O'},      // Q in choosing mode keeps the old character
        {0, 'O', "xs?ns", 'P'},    // other keys are ignored
        {3, 'x', "nnnsps", 'r'},   // red checker
        {4, ' ', "nnnnsns", '\xAF'},
        {7, ' ', "psns", '\xAF'},
    };
    for (const Case& c : cases) {
        char* items = visit.caller_record.piece_chars;
        std::memcpy(visit.caller_record.piece_chars, "OoXx", 5);
        std::memcpy(visit.caller_record.team_identifiers, "    ", 5);
        char& slot = c.item < 4 ? items[c.item] : visit.caller_record.team_identifiers[c.item - 4];
        slot = c.before;
        // The added q leaves the picker so that the run returns; in the snq case the first q only
        // ends choosing mode.
        EXPECT_EQ(run(c.keys + "q", settings::select_pieces), -1) << c.keys;
        EXPECT_EQ(slot, c.after) << c.keys;
    }
}

TEST_F(PiecePicker, LeavingWritesTheTerminators) {
    // The Z takes the place of the terminator in the fifth byte, so the strings below end after
    // four characters only if leaving puts a zero there.
    std::memcpy(visit.caller_record.piece_chars, "OoXxZ", 5);
    std::memcpy(visit.caller_record.team_identifiers, "<><>Z", 5);
    EXPECT_EQ(run("q", settings::select_pieces), -1);
    EXPECT_EQ(std::string(visit.caller_record.piece_chars), "OoXx");
    EXPECT_EQ(std::string(visit.caller_record.team_identifiers), "<><>");
}

TEST_F(PiecePicker, BlankIdentifiersDrawASidesPiecesAsBlankCharacterBlank) {
    std::memcpy(visit.caller_record.team_identifiers, "[]  ", 5);
    // From [ at index 2 five steps forward, and from ] at index 13 six steps back, both reach the
    // blank at index 7. The lone n between them moves on to the next item.
    Screen screen = screen_after("nnnn" "snnnnns" "n" "spppppps", settings::select_pieces); // [ and ] to blanks
    EXPECT_EQ(std::string(visit.caller_record.team_identifiers, 4), "    ") << screen.dump();
    EXPECT_EQ(screen.text(8, 30, 10), "  O    o  ");
}

// A whole visit: the choice reaches the file with the end of the visit's
// write of the caller's record, and is lost to a hang-up before it.
class PiecesAcrossVisits : public ::testing::Test {
protected:
    // Builds a data file whose record 1 is the caller, runs a complete visit on the keys and
    // returns that record as the file holds it afterwards. The exit code is left in the member for
    // the test to check.
    PlayerRecord visit_with(const std::string& keys, bool hang_up) {
        testing::FileBuilder file;
        file.add(testing::make_player(1, "Sysop"));
        dir.write("QUORVEL.DAT", file.bytes());
        testing::Caller caller;
        caller.remote = 1;
        caller.com_port = 1;
        fake.type_on_line(keys);
        if (hang_up) {
            fake.pause(1000);
            fake.hang_up();
        }
        exit_code = testing::run_visit(fake, dir, caller);
        return testing::record_at<PlayerRecord>(stored_data(dir), 1);
    }
    testing::TempDir dir;
    testing::FakePlatform fake;
    int exit_code = -1;
};

TEST_F(PiecesAcrossVisits, QuittingKeepsTheChoice) {
    // o opens the options menu, p the picker, sns stores P, and the three q's leave the picker,
    // the menu and the visit.
    PlayerRecord stored = visit_with("opsnsqqq", false);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(std::string(stored.piece_chars), "PoXx");
}

TEST_F(PiecesAcrossVisits, AHangUpLosesIt) {
    // The same walk stops once the picker is left, so P is only in memory when the carrier drops.
    PlayerRecord stored = visit_with("opsnsq", true);
    EXPECT_EQ(exit_code, 100);
    EXPECT_EQ(std::string(stored.piece_chars), "OoXx");
}

} // namespace
} // namespace quorvel
