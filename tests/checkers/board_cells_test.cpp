// Single cells of the board and the captured-pieces panels, as the caller
// sees them.
#include <string>

#include "checkers/board_display.h"
#include "checkers/board_display_fixture.h"

namespace quorvel {
namespace {

using namespace checkers;
using testing::Colour;
using testing::set_position;
using testing::square;

// Checks draw_square, draw_captured, material and redraw_changed, the drawing ones by what they
// leave on the caller's screen. A test lays a position in visit.view, sets the caller's options
// where they matter, draws, and reads characters, colours and boldness back through screen(). The
// view and the caller's record are shared with the drawing code, so both must be set before the
// call. next_case readies them between the rows of a table that runs within one test.
class BoardCells : public testing::GameScreen {
protected:
    // A clean line and the visit's attributes for the next case of a table.
    void next_case() {
        fake.line_output.clear();
        terminal::reset_attributes();
        terminal::set_attribute(MK_BOLD);
        visit.caller_record.option_bits = k_show_captured;
    }
};

struct CellCase {
    const char* what;
    const char* pieces;
    const char* square;
    // In the order black king, black man, red king, red man: with "KkQq" a black man shows as k
    // and a red king as Q.
    const char* piece_chars;
    // The first pair goes around black pieces, the second around red ones.
    const char* identifiers;
    bool black_and_white;
    // All five columns of the cell: blank, identifier, piece, identifier, blank.
    std::string seen;
    Colour colour;
    bool bold;
};

TEST_F(BoardCells, ACellShowsTheViewersOwnCharacters) {
    const CellCase cases[] = {
        {"black man, default letters", "C3b", "C3", "OoXx", "    ", false, "  o  ", Colour::cyan, true},
        {"black king", "C3B", "C3", "OoXx", "    ", false, "  O  ", Colour::cyan, true},
        {"red man", "C3r", "C3", "OoXx", "    ", false, "  x  ", Colour::red, true},
        {"red king", "C3R", "C3", "OoXx", "    ", false, "  X  ", Colour::red, true},
        {"identifiers around a black piece", "C3b", "C3", "KkQq", "[]<>", false, " [k] ", Colour::cyan, true},
        {"identifiers around a red king", "C3R", "C3", "KkQq", "[]<>", false, " <Q> ", Colour::red, true},
        {"a character of code page 437", "C3r", "C3", "OoX\xEA", "    ", false, "  \u03a9  ", Colour::red, true},
        {"black and white: black at normal intensity", "C3b", "C3", "OoXx", "()<>", true, " (o) ", Colour::default_colour,
         false},
        {"black and white: red stays bold", "C3r", "C3", "OoXx", "()<>", true, " <x> ", Colour::default_colour, true},
        {"a foreign byte shows as empty", "C3?", "C3", "OoXx", "[]<>", false, "     ", Colour::default_colour, true},
        {"both colour bits show as empty", "C3!", "C3", "OoXx", "[]<>", false, "     ", Colour::default_colour, true},
    };
    for (const auto& c : cases) {
        next_case();
        std::strcpy(visit.caller_record.piece_chars, c.piece_chars);
        std::strcpy(visit.caller_record.team_identifiers, c.identifiers);
        if (c.black_and_white) black_and_white();
        set_position(visit.view, c.pieces);
        draw_square(square(c.square));
        auto& seen = screen();
        int row = cell_row(square(c.square)), column = cell_column(square(c.square));
        // Every case uses C3, so its place can be written out as numbers; this checks cell_row and
        // cell_column, on which the reads below rely.
        EXPECT_EQ(row, 15) << "rank 3 is on row 15";
        EXPECT_EQ(column, 28) << "file C starts at column 28";
        EXPECT_EQ(seen.text(row, column, 5), c.seen) << c.what;
        // A cell shown as empty has no piece whose colour could be compared.
        if (c.seen != "     ") {
            Colour colour = seen.cell(row, column + 2).foreground;
            // Here it is enough that neither piece colour appears; the colour in the table is not
            // compared.
            if (c.black_and_white)
                EXPECT_TRUE(colour != Colour::red && colour != Colour::cyan) << c.what << ": no colour";
            else
                EXPECT_EQ(colour, c.colour) << c.what;
            EXPECT_EQ(seen.cell(row, column + 2).bold, c.bold) << c.what;
        }
        // Holds for empty cells too, and for a black piece in black and white, which itself is not
        // bold.
        EXPECT_TRUE(seen.cell(row, column).bold) << c.what << ": the cell's first blank";
        if (c.black_and_white) {
            // The cell ends bold again, so the text after it is not dimmed.
            terminal::put_text("z");
            EXPECT_TRUE(screen().cell(row, column + 5).bold) << c.what;
        }
    }
}

TEST_F(BoardCells, MaterialCountsAKingAsTwoCheckers) {
    set_position(visit.view, "A1r C1r E1R B8b D8B F8B H8?");
    // Red has 1 + 1 + 2 = 4, and black below 1 + 2 + 2 = 5.
    EXPECT_EQ(material(COLOUR_RED), 4);
    EXPECT_EQ(material(COLOUR_BLACK), 5) << "the foreign byte counts nothing";
    set_position(visit.view, "");
    EXPECT_EQ(material(COLOUR_RED), 0);
}

// Lays the given men and kings of each colour on an otherwise empty view.
void lay_men(int red_men, int red_kings, int black_men, int black_kings) {
    std::memset(visit.view, 0, sizeof visit.view);
    // Red fills the squares from 0 upwards and black from 63 downwards, kings first, so the sides
    // do not meet with up to 64 pieces in all. Whether a checker could stand there does not
    // matter, as the panels depend on numbers alone.
    for (int s = 0; s < red_men + red_kings; ++s) visit.view[s] = s < red_kings ? k_red_king : k_red_man;
    for (int s = 0; s < black_men + black_kings; ++s) visit.view[63 - s] = s < black_kings ? k_black_king : k_black_man;
}

TEST_F(BoardCells, PanelsShowTheCheckersOffTheBoard) {
    lay_men(7, 0, 11, 1); // red has lost 5, black none: 12 on the board with a king is 13
    // Red's 12 - 7 = 5 lost checkers fill one line of three and two places of the next. Black's
    // material of 11 + 2 = 13 is more than 12, which must show as nothing lost.
    draw_captured(0);
    auto& seen = screen();
    EXPECT_EQ(seen.text(5, 68, 11), " x   x   x ") << "the viewer's own colour first";
    EXPECT_EQ(seen.text(6, 68, 11), " x   x     ");
    for (int row : {7, 8, 9, 15, 16, 17, 18, 19}) EXPECT_EQ(seen.text(row, 68, 11), std::string(11, ' ')) << row;
    EXPECT_EQ(seen.cell(5, 69).foreground, Colour::red);
    // Eleven columns from 68 end at 78.
    EXPECT_EQ(seen.text(5, 79, 2), "  ") << "nothing past column 78";
}

TEST_F(BoardCells, EveryCheckerTakenFillsFourLinesAndTheFifthStaysBlank) {
    std::strcpy(visit.caller_record.team_identifiers, "[]<>");
    lay_men(0, 0, 12, 0);
    draw_captured(0);
    auto& seen = screen();
    // Twelve checkers at three a line take rows 5 to 8.
    for (int row = 5; row <= 8; ++row) EXPECT_EQ(seen.text(row, 68, 11), "<x> <x> <x>") << row;
    EXPECT_EQ(seen.text(9, 68, 11), std::string(11, ' '));
    EXPECT_EQ(seen.text(15, 68, 11), std::string(11, ' ')) << "black lost nothing";
}

TEST_F(BoardCells, ABlackViewersOwnPanelIsBlackAndPanelsShrink) {
    view_as(testing::k_black_player);
    lay_men(12, 0, 5, 0);
    // Black has lost 12 - 5 = 7: three each on rows 5 and 6, and one on row 7.
    draw_captured(0);
    EXPECT_EQ(screen().text(5, 68, 11), " o   o   o ");
    EXPECT_EQ(screen().cell(5, 69).foreground, Colour::cyan);
    EXPECT_EQ(screen().text(7, 68, 11), " o         ");

    // Now only 2 are lost. The screen still holds the 7 drawn before, so rows 6 and 7 come out
    // blank only if the panel overwrites its old lines.
    lay_men(12, 0, 10, 0);
    draw_captured(COLOUR_BLACK);
    EXPECT_EQ(screen().text(5, 68, 11), " o   o     ");
    EXPECT_EQ(screen().text(6, 68, 11), std::string(11, ' ')) << "the old lines are cleaned";
    EXPECT_EQ(screen().text(7, 68, 11), std::string(11, ' '));
}

TEST_F(BoardCells, OnePanelAtATime) {
    lay_men(10, 0, 10, 0);
    // The viewer is red here, so black's panel is the lower one, from row 15.
    draw_captured(COLOUR_BLACK);
    EXPECT_EQ(screen().text(5, 68, 11), std::string(11, ' ')) << "red's panel is not drawn";
    EXPECT_EQ(screen().text(15, 68, 11), " o   o     ");
    draw_captured(COLOUR_RED);
    EXPECT_EQ(screen().text(5, 68, 11), " x   x     ");
}

TEST_F(BoardCells, NoPanelsWhenCapturedPiecesAreNotShown) {
    visit.caller_record.option_bits = 0;
    lay_men(3, 0, 3, 0);
    fake.line_output.clear();
    draw_captured(0);
    // Compares the raw output and not the screen, so even a cursor movement would fail.
    EXPECT_EQ(fake.line_output, "") << "nothing at all is sent";
}

TEST_F(BoardCells, BlackAndWhitePanels) {
    black_and_white();
    lay_men(11, 0, 11, 0);
    draw_captured(0);
    // Lands where the drawing left the cursor, after the last line of black's panel: row 19,
    // column 79.
    terminal::put_text("z");
    auto& seen = screen();
    EXPECT_EQ(seen.text(15, 68, 3), " o ");
    EXPECT_FALSE(seen.cell(15, 69).bold) << "black at normal intensity";
    EXPECT_TRUE(seen.cell(5, 69).bold) << "red bold";
    EXPECT_TRUE(seen.cell(19, 79).bold) << "bold again after black's panel";
}

TEST_F(BoardCells, RedrawChangedRestoresOnlyTheCellsThatDiffer) {
    Board saved;
    // Against the view set further down, C3, D4 and G7 differ, while E5 and square 0 are the same.
    set_position(saved, "C3r D4b E5R");
    std::memcpy(visit.view, saved, sizeof saved);
    // Puts the whole saved position on the screen, so that only later changes are left to restore.
    for (int s = 0; s < k_squares; ++s) draw_square(s);
    // Since then the pieces on C3 and D4 have gone and a red man stands on G7.
    set_position(visit.view, "E5R G7r");
    terminal::goto_xy(cell_row(0), cell_column(0));
    terminal::put_text("mark!"); // an unchanged cell, overwritten behind the display's back
    // Must bring `saved` back into the view as well as onto the screen. The mark fills all five
    // columns of its cell, so it survives only if square 0 is not drawn again.
    redraw_changed(saved);
    auto& seen = screen();
    EXPECT_EQ(std::memcmp(visit.view, saved, sizeof saved), 0);
    EXPECT_EQ(seen.text(cell_row(square("C3")), cell_column(square("C3")), 5), "  x  ");
    EXPECT_EQ(seen.text(cell_row(square("D4")), cell_column(square("D4")), 5), "  o  ");
    EXPECT_EQ(seen.text(cell_row(square("G7")), cell_column(square("G7")), 5), "     ");
    EXPECT_EQ(seen.text(cell_row(0), cell_column(0), 5), "mark!") << "an unchanged cell is not sent";
}

} // namespace
} // namespace quorvel
