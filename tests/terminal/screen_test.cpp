// The screen pieces as the caller sees them: boxes, the menu box with its
// prompt line and item rows, the message list, the centred prompts and the
// caller's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/terminal.h"

namespace quorvel {
namespace {

using namespace terminal;
using testing::Colour;

// The box pieces are several bytes long in UTF-8, so the string constructor that repeats one char
// will not do.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class ScreenPieces : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
    }
    // The caller's screen after everything sent so far.
    testing::Screen& caller() {
        // The screen keeps its cells, colours and cursor between calls. The bytes are dropped once
        // fed, so none is rendered twice; a test that counts raw bytes must do so before calling
        // this.
        screen.feed(fake.line_output);
        fake.line_output.clear();
        return screen;
    }
    testing::Screen screen;
};

TEST_F(ScreenPieces, ThePromptSitsInTheMenuBoxBorderWithTheCursorAfterIt) {
    struct Case {
        const char* text;
        int first, cursor;
    };
    // The border runs from column 21 to 58. The 16 characters of the first prompt stand in 31 to
    // 46, after 8 pieces of line and a blank; three blanks and 8 more pieces lead to the corner.
    // The cursor waits at 48, one blank after the text. For Y/N the text fills 37 to 39 and the
    // cursor stands at 41.
    for (const Case c : {Case {"Your Selection ?", 31, 48}, Case {"Y/N", 37, 41}}) {
        const int length = static_cast<int>(std::string(c.text).size());
        show_prompt(c.text);
        testing::Screen& s = caller();
        EXPECT_EQ(s.text(16, 21, 38), "└" + repeat("─", c.first - 23) + " " + c.text + "   " +
                                          repeat("─", 58 - (c.first + length + 3)) + "┘")
            << c.text;
        EXPECT_EQ(s.cell(16, c.first).foreground, Colour::green);
        EXPECT_EQ(s.cell(16, 21).foreground, Colour::blue);
        EXPECT_EQ(s.cursor_row(), 16);
        EXPECT_EQ(s.cursor_column(), c.cursor) << c.text;
    }
    // An empty prompt closes the border again with an unbroken line of 36 pieces.
    show_prompt("");
    EXPECT_EQ(caller().text(16, 21, 38), "└" + repeat("─", 36) + "┘");
}

TEST_F(ScreenPieces, BoxLinesPadTheirText) {
    // A box of 74 has 72 columns inside; 21 characters leave 51 blanks, and the odd one goes to
    // the right, 25 and 26. The left side stands at (80 - width) / 2, column 3 here and 21 for a
    // box of 38.
    box_line(8, 74, "Your time has run out", true);
    EXPECT_EQ(caller().text(8, 3, 74), "│" + std::string(25, ' ') + "Your time has run out" + std::string(26, ' ') + "│");

    box_line(9, 38, "abc", false);
    EXPECT_EQ(caller().text(9, 21, 38), "│abc" + std::string(33, ' ') + "│");

    // Left-aligned padding counts the markup's bytes.
    box_line(10, 38, std::string(1, MK_RED) + "abc", false);
    // The code's byte and abc make 4 of the 36, so 32 blanks follow and the right side stands at
    // column 57.
    EXPECT_EQ(caller().text(10, 21, 38), "│abc" + std::string(32, ' ') + "│ ");

    // The row is filled first so that any blank written between the sides, or any mark outside
    // them, would show.
    goto_xy(11, 1);
    put_text(std::string(80, 'x'));
    box_line(11, 38, "", false);
    EXPECT_EQ(caller().text(11, 20, 40), "x│" + std::string(36, 'x') + "│x") << "only the sides are drawn";
}

TEST_F(ScreenPieces, BoxEdgesAreCentred) {
    box_top(4, 66);
    box_divider(6, 66);
    box_bottom(20, 66);
    testing::Screen& s = caller();
    // The left edge follows from the width: (80 - 66) / 2 is column 7, with 64 pieces between the
    // corners.
    EXPECT_EQ(s.text(4, 7, 66), "┌" + repeat("─", 64) + "┐");
    EXPECT_EQ(s.text(6, 7, 66), "├" + repeat("─", 64) + "┤");
    EXPECT_EQ(s.text(20, 7, 66), "└" + repeat("─", 64) + "┘");
    EXPECT_EQ(s.cell(4, 7).foreground, Colour::blue);
}

TEST_F(ScreenPieces, BoxItemsBlankWhatTheLastListLeft) {
    const char* five[] = {"first item", "second", "third", "fourth item", "fifth"};
    // Five items fill rows 6 to 10. The shorter list must blank rows 9 and 10 and also the rest of
    // its own rows, where longer text stood.
    show_box_items(five, 5);
    const char* three[] = {"one", "two", "three"};
    show_box_items(three, 3);
    testing::Screen& s = caller();
    EXPECT_EQ(s.row(6), std::string(22, ' ') + "one");
    EXPECT_EQ(s.row(8), std::string(22, ' ') + "three");
    EXPECT_EQ(s.row(9), "");
    EXPECT_EQ(s.row(10), "");
    EXPECT_EQ(s.cell(6, 23).foreground, Colour::green);
}

TEST_F(ScreenPieces, TheMenuFrameIsDrawnOncePerScreen) {
    // Counts the raw byte of the top left corner, which a frame sends once. It is read from the
    // output directly, so it must run before caller() empties that.
    auto frames = [&] { return std::count(fake.line_output.begin(), fake.line_output.end(), BoxChars::top_left); };
    draw_menu_frame("Your Selection ?");
    draw_menu_frame("Y/N");
    EXPECT_EQ(frames(), 1);
    // Clearing the screen makes the frame due again, so the next call draws the second one; the
    // Y/N call before it found the frame in place.
    clear_screen();
    draw_menu_frame("");
    EXPECT_EQ(frames(), 2);
    testing::Screen& s = caller();
    EXPECT_EQ(s.text(5, 21, 38), "┌" + repeat("─", 36) + "┐");
    EXPECT_EQ(s.text(15, 21, 1), "│");
    EXPECT_EQ(s.text(15, 58, 1), "│");
}

TEST_F(ScreenPieces, TheMessageListShowsItsLinesInTheMenuBox) {
    clear_text_lines();
    add_text_line("abc", true);
    add_text_line("left", false);
    add_text_line(std::string(50, 'w'), false);
    // Three lines are in the list already and eight more are offered, which makes eleven for a
    // list of ten.
    for (int i = 3; i < 11; ++i) add_text_line("more", false); // the eleventh is not kept
    EXPECT_EQ(terminal::state().messages.count, 10);
    EXPECT_EQ(std::string(terminal::state().messages.lines[2]), std::string(38, 'w')) << "a line holds 38 characters";
    show_text_lines(true);
    testing::Screen& s = caller();
    // The centred line lands at column 38, while the one that is not centred starts at column 23.
    EXPECT_EQ(s.text(6, 23 + 15, 3), "abc") << s.dump();
    EXPECT_EQ(s.text(7, 23, 4), "left");
    // Showing the list also leaves the caller's name on row 2 and the menu box around the lines.
    EXPECT_EQ(s.text(2, 37, 5), "Sysop");
    EXPECT_EQ(s.text(5, 21, 1), "┌");
    EXPECT_EQ(terminal::state().messages.count, 0) << "the list is emptied once shown";
}

TEST_F(ScreenPieces, BoxPromptWaitsForAnAllowedKeyAfterTheText) {
    fake.type_on_line("xq");
    // The x is not allowed and is passed over without an echo; the q is taken as Q.
    EXPECT_EQ(box_prompt(10, k_continue_or_quit, " Q"), 'Q');
    testing::Screen& s = caller();
    EXPECT_EQ(s.text(10, 22, 34), std::string(" ") + k_continue_or_quit + " ");
    // The blank at column 22 and the 32 characters of the text reach column 54, so the echo comes
    // at 56.
    EXPECT_EQ(s.text(10, 56, 1), "Q") << "the answer is echoed one blank after the text";
}

TEST_F(ScreenPieces, WaitSpaceAtCentresTheSpacebarPrompt) {
    fake.type_on_line(" ");
    EXPECT_EQ(wait_space_at(20), ' ');
    testing::Screen& s = caller();
    EXPECT_EQ(s.row(20), std::string(29, ' ') + "Spacebar to continue");
    EXPECT_EQ(s.cell(20, 30).foreground, Colour::green);
    // The 20 characters stand in columns 30 to 49. The accepted blank is echoed at 51, one column
    // after the gap, which leaves the cursor at 52.
    EXPECT_EQ(s.cursor_column(), 52);
}

TEST_F(ScreenPieces, CentringCountsVisibleColumnsOnly) {
    put_centred(3, std::string(1, MK_YELLOW) + "abc");
    show_caller_name();
    // A repeated call must leave the row as it was.
    show_caller_name();
    testing::Screen& s = caller();
    EXPECT_EQ(s.row(3), std::string(37, ' ') + "abc");
    // Five visible characters start at (80 - 5) / 2, column 37, after 36 blanks.
    EXPECT_EQ(s.row(2), std::string(36, ' ') + "Sysop");
    EXPECT_EQ(s.cell(2, 37).foreground, Colour::magenta);
}

// Row 2 holds the door file's name as the board wrote it, whatever it holds:
// a control byte or a markup code shows as '?' and does nothing, and a name
// wider than the screen shows what fits from column 1.
TEST_F(ScreenPieces, RowTwoShowsAnyNameSafelyWithinTheScreen) {
    struct Case {
        std::string name;
        std::string row;
    };
    const std::string long_name = "Bob " + std::string(83, 'x'); // 87 characters
    // A name starts at column (80 - length) / 2, but never before column 1: nine characters start
    // at 35, while 79 and 80 would give 0 and start at 1. A replaced byte still takes one column,
    // so the question marks count towards the length. Byte 0x82 is a letter of code page 437 and
    // is shown as such.
    const Case cases[] = {
        {"Sysop", std::string(36, ' ') + "Sysop"},
        {"A\x1b[2JB", std::string(36, ' ') + "A?[2JB"},
        {"Ring\a\tTab", std::string(34, ' ') + "Ring??Tab"},
        {std::string("M") + MK_RED + "ark" + MK_BLINK + MK_BG_WHITE + "X" + MK_RESET,
         std::string(34, ' ') + "M?ark??X?"},
        {"Del\x7f", std::string(37, ' ') + "Del?"},
        {"Ren\x82", std::string(37, ' ') + "René"},
        {std::string(79, 'y'), std::string(79, 'y')},
        {std::string(80, 'z'), std::string(80, 'z')},
        {std::string(81, 'w'), std::string(80, 'w')},
        {long_name, long_name.substr(0, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(visit.door.user_name, sizeof visit.door.user_name, "%s", c.name.c_str());
        // The rows above and below are filled so that a name that wraps, moves the cursor or
        // clears the screen would damage one of them.
        for (const int row : {1, 3}) {
            goto_xy(row, 1);
            put_text(std::string(80, '#'));
        }
        // Without this the name would count as drawn already by the case before.
        terminal::state().screen.caller_name_drawn = false;
        reset_attributes();
        const std::string before = fake.line_output;
        show_caller_name();
        // Only what the name itself sent is checked on the line's side, so what went before is cut
        // off.
        const std::string sent = fake.line_output.substr(before.size());
        const std::string* sides[] = {&sent, &fake.console_output};
        for (const std::string* side : sides) {
            for (const char byte : {'\a', '\t', '\x7f'}) EXPECT_EQ(side->find(byte), std::string::npos);
            // The loop stops at 26 because the next byte, escape, is needed for the cursor and
            // colour sequences that place the name.
            for (char code = 14; code <= 26; ++code) EXPECT_EQ(side->find(code), std::string::npos);
        }
        testing::Screen s;
        s.feed(fake.line_output);
        fake.line_output.clear();
        fake.console_output.clear();
        EXPECT_EQ(s.row(1), std::string(80, '#')) << s.dump();
        EXPECT_EQ(s.row(3), std::string(80, '#')) << "the name stays on its row\n" << s.dump();
        EXPECT_EQ(s.row(2), c.row) << s.dump();
        // Screen columns count from 1, hence the addition. Four columns are checked because the
        // shortest names here show four characters. In the case with markup codes, a red code that
        // took effect after the M would change the colour within those four.
        const int first = static_cast<int>(c.row.find_first_not_of(' ')) + 1;
        for (int column = first; column < first + 4; ++column)
            EXPECT_EQ(s.cell(2, column).foreground, Colour::magenta) << column;
        EXPECT_FALSE(s.cell(2, first).blink);
        EXPECT_EQ(s.cell(2, first).background, Colour::black);
    }
}

} // namespace
} // namespace quorvel
