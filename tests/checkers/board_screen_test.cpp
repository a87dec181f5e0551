// The whole game screen as red, black and an onlooker see it, in colour and
// in black and white, and the flashing of a cell.
#include <string>

#include "checkers/board_display.h"
#include "checkers/board_display_fixture.h"
#include "checkers/view.h"
#include "game/rules.h"

namespace quorvel {
namespace {

using namespace checkers;
using testing::Colour;
using testing::k_black_player;
using testing::k_onlooker;
using testing::square;

// Each test sets up a position in the fixture's visit, draws it and compares the rendered screen
// with rows built here. Positions normally go into the stored board and reach the screen through
// the view, so the view is loaded once board and viewer are settled; the flashing tests fill the
// view directly. Rows and columns count from 1: a rank takes two rows, from rank 8 at row 5 down
// to rank 1 at row 19, and a square takes six columns, one grid line included.
const char k_letters[] = "A     B     C     D     E     F     G     H";

// Gives 49 columns, 15 to 63 on the screen: the left corner, then eight runs of five dashes, with
// a joint after the first seven and the right corner after the last.
std::string border(const char* left, const char* joint, const char* right) {
    std::string line = left;
    for (int c = 0; c < 8; ++c) line += std::string("─────") + (c == 7 ? right : joint);
    return line;
}

// A rank line from column 13: `pieces` holds a letter or a blank for each
// of the eight cells; rows of pattern A start with a left tee, rows of
// pattern B with a bar.
std::string rank(char digit, bool pattern_a, const char (&pieces)[9]) {
    // The arms of the tees reach into the squares not used for play: in rank 8 A8 has a tee on
    // either side, in rank 7 B7 has. Eight cells need nine grid characters.
    const char* a[] = {"├", "┤", "├", "┤", "├", "┤", "├", "┤", "│"};
    const char* b[] = {"│", "├", "┤", "├", "┤", "├", "┤", "├", "┤"};
    const char** grid = pattern_a ? a : b;
    std::string line = std::string(1, digit) + " " + grid[0];
    // Five columns of cell and one of grid put the piece of cell c at column 18 + 6 * c, so 18 for
    // A and 24 for B.
    for (int c = 0; c < 8; ++c) line += std::string("  ") + pieces[c] + "  " + grid[c + 1];
    return line + " " + digit;
}

class GameBoard : public testing::GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        set_start_position(visit.current_game.board);
    }
    // The view is made from the stored board for the present caller. Changes to the board and
    // view_as() must therefore come before this call, or the old view is drawn.
    void draw() {
        load_view(visit.view, visit.current_game.board);
        draw_board();
    }
};

TEST_F(GameBoard, TheStartPositionAsRedSeesIt) {
    draw();
    // The reference lasts only until the next call of screen(), which replaces the Screen behind
    // it.
    auto& seen = screen();
    // Names are centred with their two identifier characters, blanks here: Bert Black takes 12
    // columns, and (80 - 12) / 2 - 1 = 33 blanks come first. The 34th is his left identifier, so
    // the name starts at column 35.
    EXPECT_EQ(seen.row(2), std::string(33, ' ') + " Bert Black") << seen.dump();
    EXPECT_EQ(seen.cell(2, 35).foreground, Colour::cyan);
    EXPECT_EQ(seen.text(3, 18, 43), k_letters);
    EXPECT_EQ(seen.text(4, 15, 49), border("┌", "┬", "┐"));
    EXPECT_EQ(seen.text(5, 13, 53), rank('8', true, " o o o o"));
    EXPECT_EQ(seen.text(6, 15, 49), border("├", "┼", "┤"));
    EXPECT_EQ(seen.text(7, 13, 53), rank('7', false, "o o o o "));
    EXPECT_EQ(seen.text(9, 13, 53), rank('6', true, " o o o o"));
    EXPECT_EQ(seen.text(11, 13, 53), rank('5', false, "        "));
    EXPECT_EQ(seen.text(13, 13, 53), rank('4', true, "        "));
    EXPECT_EQ(seen.text(15, 13, 53), rank('3', false, "x x x x "));
    EXPECT_EQ(seen.text(17, 13, 53), rank('2', true, " x x x x"));
    EXPECT_EQ(seen.text(18, 15, 49), border("├", "┼", "┤"));
    EXPECT_EQ(seen.text(19, 13, 53), rank('1', false, "x x x x "));
    EXPECT_EQ(seen.text(20, 15, 49), border("└", "┴", "┘"));
    EXPECT_EQ(seen.text(21, 18, 43), k_letters);
    EXPECT_EQ(seen.row(22), std::string(34, ' ') + " Rita Red");
    EXPECT_EQ(seen.cell(22, 36).foreground, Colour::red);
    for (int row = 5; row <= 19; ++row) EXPECT_EQ(seen.text(row, 68, 13), std::string(13, ' ')) << "no checker lost yet";

    EXPECT_EQ(seen.cell(3, 18).foreground, Colour::blue) << "labels";
    EXPECT_EQ(seen.cell(4, 15).foreground, Colour::blue) << "border";
    EXPECT_EQ(seen.cell(19, 15).foreground, Colour::blue) << "grid";
    // Column 18 is the middle of A1, whose cell covers columns 16 to 20; B8 below covers 22 to 26,
    // with its piece at 24.
    EXPECT_EQ(seen.cell(19, 18).foreground, Colour::red) << "a red man";
    EXPECT_EQ(seen.cell(5, 24).foreground, Colour::cyan) << "a black man";
    EXPECT_TRUE(seen.cell(5, 24).bold);
}

TEST_F(GameBoard, AnEmptySquareIsFiveBlanksBetweenBlueGrid) {
    draw();
    auto& seen = screen();
    // cell_column() gives the first of a cell's five columns, so the grid lines stand at column -
    // 1 and column + 5.
    int row = cell_row(square("A8")), column = cell_column(square("A8"));
    EXPECT_EQ(seen.text(row, column - 1, 7), "├     ┤");
    EXPECT_EQ(seen.cell(row, column - 1).foreground, Colour::blue);
    EXPECT_EQ(seen.cell(row, column + 5).foreground, Colour::blue);
}

// The pieces turn round with the viewer, but the rank labels stay, with 8 at the top. Colours
// belong to the side and not to the place: black is still cyan at the bottom.
TEST_F(GameBoard, TheBlackPlayerSeesHisSideAtTheBottom) {
    view_as(k_black_player);
    draw();
    auto& seen = screen();
    EXPECT_EQ(seen.row(2), std::string(34, ' ') + " Rita Red") << seen.dump();
    EXPECT_EQ(seen.cell(2, 36).foreground, Colour::red);
    EXPECT_EQ(seen.text(5, 13, 53), rank('8', true, " x x x x"));
    EXPECT_EQ(seen.text(19, 13, 53), rank('1', false, "o o o o "));
    EXPECT_EQ(seen.cell(19, 18).foreground, Colour::cyan);
    EXPECT_EQ(seen.row(22), std::string(33, ' ') + " Bert Black");
    EXPECT_EQ(seen.cell(22, 35).foreground, Colour::cyan);
}

TEST_F(GameBoard, AnOnlookerSeesRedAtTheBottom) {
    // User 12 is neither player and has no record in the data file.
    view_as(k_onlooker);
    load_view(visit.view, visit.current_game.board);
    show_board_and_result();
    auto& seen = screen();
    EXPECT_EQ(seen.row(2), std::string(33, ' ') + " Bert Black") << seen.dump();
    EXPECT_EQ(seen.row(22), std::string(34, ' ') + " Rita Red");
    EXPECT_EQ(seen.text(19, 13, 53), rank('1', false, "x x x x "));
    EXPECT_EQ(seen.row(23), "");
    EXPECT_EQ(seen.row(24), "");
}

TEST_F(GameBoard, TheViewersOwnCharactersAndIdentifiersForBothSides) {
    // Of the four piece characters the second is black's man, the third red's king and the fourth
    // red's man. The identifiers go in pairs, black's first.
    std::strcpy(visit.caller_record.piece_chars, "KkQq");
    std::strcpy(visit.caller_record.team_identifiers, "[]<>");
    visit.current_game.board[square("D4")] = k_red_king;
    draw();
    auto& seen = screen();
    EXPECT_EQ(seen.row(2), std::string(33, ' ') + "[Bert Black]");
    EXPECT_EQ(seen.row(22), std::string(34, ' ') + "<Rita Red>");
    EXPECT_EQ(seen.text(5, 22, 5), " [k] ");
    EXPECT_EQ(seen.text(19, 16, 5), " <q> ");
    EXPECT_EQ(seen.text(cell_row(square("D4")), cell_column(square("D4")), 5), " <Q> ");
}

TEST_F(GameBoard, APlayerWhoseRecordIsGoneHasAnEmptyName) {
    std::strcpy(visit.caller_record.team_identifiers, "[]<>");
    // No record carries number 15. With no name only the two identifiers are centred: (80 - 2) / 2
    // - 1 = 38 blanks.
    visit.current_game.black_number = 15;
    draw();
    auto& seen = screen();
    EXPECT_EQ(seen.row(2), std::string(38, ' ') + "[]");
    EXPECT_EQ(seen.row(22), std::string(34, ' ') + "<Rita Red>");
    EXPECT_EQ(seen.text(5, 22, 5), " [o] ") << "the board is drawn all the same";
}

TEST_F(GameBoard, BlackAndWhiteShowsBlackAtNormalIntensity) {
    black_and_white();
    draw();
    auto& seen = screen();
    EXPECT_EQ(seen.text(5, 13, 53), rank('8', true, " o o o o"));
    EXPECT_FALSE(seen.cell(5, 24).bold) << "a black man";
    // Normal intensity must stay inside the cell. If it were not switched back after the piece,
    // the rest of the row would lose its bold as well.
    EXPECT_TRUE(seen.cell(5, 22).bold) << "the cell's first blank";
    EXPECT_TRUE(seen.cell(5, 26).bold) << "its last blank";
    EXPECT_TRUE(seen.cell(5, 27).bold) << "the grid after it";
    EXPECT_TRUE(seen.cell(19, 18).bold) << "a red man";
    EXPECT_FALSE(seen.cell(2, 36).bold) << "black's name";
    EXPECT_TRUE(seen.cell(22, 37).bold) << "red's name";
    for (int row = 2; row <= 22; ++row)
        for (int column = 1; column <= 80; ++column) {
            Colour colour = seen.cell(row, column).foreground;
            // ASSERT leaves the test at the first coloured cell; EXPECT could report the same
            // mistake for up to 1680 cells.
            ASSERT_TRUE(colour == Colour::default_colour || colour == Colour::white)
                << "no colour at row " << row << ", column " << column;
        }
}

TEST_F(GameBoard, ThePanelsComeWithTheBoard) {
    // No capture is played or recorded: the panels follow from what the board lacks. The missing
    // red man shows beside the top of the board, the missing black one lower down.
    visit.current_game.board[square("A1")] = k_empty;
    visit.current_game.board[square("B8")] = k_empty;
    draw();
    EXPECT_EQ(screen().text(5, 68, 11), " x         ");
    EXPECT_EQ(screen().text(15, 68, 11), " o         ");
}

class FlashSquare : public testing::GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        // Only the view is filled and no board is drawn, so what appears on the screen comes from
        // the calls in the test itself.
        testing::set_position(visit.view, "C3r");
    }
};

TEST_F(FlashSquare, WithNoDelayTheBlinkAndItsEndAreStillSent) {
    visit.caller_record.blink_delay = 0;
    std::int64_t before = fake.mono_ms;
    flash_square(square("C3"), false);
    // Text sent after the flash would come out blinking too if the attribute had been left on.
    terminal::put_text("after");
    auto& seen = screen();
    EXPECT_EQ(seen.text(15, 28, 5), "  x  ");
    EXPECT_TRUE(seen.cell(15, 30).blink) << "the cell was drawn blinking";
    EXPECT_FALSE(seen.cell(15, 33).blink) << "and the blink ended after it";
    EXPECT_EQ(fake.mono_ms, before) << "no pause";
}

TEST_F(FlashSquare, TheBlinkLastsTheDelayAndRedrawLeavesTheCellSteady) {
    visit.caller_record.blink_delay = 15;
    std::int64_t before = fake.mono_ms;
    flash_square(square("C3"), true);
    // The delay counts tenths of a second: 15 * 100 ms = 1500 ms, measured on the fake clock.
    EXPECT_EQ(fake.mono_ms - before, 1500);
    auto& seen = screen();
    EXPECT_EQ(seen.text(15, 28, 5), "  x  ");
    EXPECT_FALSE(seen.cell(15, 30).blink);
    EXPECT_EQ(seen.cell(15, 30).foreground, Colour::red);
}

TEST_F(FlashSquare, ACapturedPieceBlinksBeforeItsSquareIsCleared) {
    visit.caller_record.blink_delay = 0;
    flash_square(square("C3"), false);
    // draw_square() paints what the view holds, so the piece has to leave the view first;
    // otherwise it would be drawn again.
    visit.view[square("C3")] = k_empty;
    draw_square(square("C3"));
    EXPECT_EQ(screen().text(15, 28, 5), "     ");
    EXPECT_FALSE(screen().cell(15, 30).blink);
}

} // namespace
} // namespace quorvel
