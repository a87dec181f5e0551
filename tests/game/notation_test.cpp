// Numeric notation: the square numbers of the board as the door keeps it,
// the text of steps and captures, and reading it back.
#include <gtest/gtest.h>

#include "checkers/move_list.h"
#include "game/notation.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(SquareNumbers, BlacksBackRowIsOneToFourAndRedsIsTwentyNineToThirtyTwo) {
    const struct {
        const char* name; // in red's orientation, as the game record keeps the board
        int number;
    } cases[] = {
        {"B8", 1}, {"H8", 4}, {"A7", 5}, {"G7", 8}, {"D4", 18}, {"C3", 22}, {"A1", 29}, {"G1", 32},
        {"A8", 0}, {"H1", 0}, {"D5", 0}, // light squares have no number
    };
    for (const auto& c : cases) EXPECT_EQ(checkers::square_number(square(c.name)), c.number) << c.name;
    EXPECT_EQ(checkers::square_number(64), 0);
    EXPECT_EQ(checkers::square_number(-1), 0);
    for (int number = 1; number <= 32; ++number)
        EXPECT_EQ(checkers::square_number(checkers::board_square(number)), number);
    EXPECT_EQ(checkers::board_square(0), -1);
    EXPECT_EQ(checkers::board_square(33), -1);
}

TEST(MoveNotation, StepsHaveAHyphenAndCapturesAnXBeforeEveryLandingSquare) {
    const struct {
        const char* move;
        const char* text;
    } cases[] = {
        {"C3-D4", "22-18"},
        {"F6-E5", "11-15"},
        {"C3-E5", "22x15"},
        {"C3-E5-C7", "22x15x6"},
        {"A1-C3-E5-G3-E1", "29x22x15x24x31"}, // a king jumping four times
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkers::move_notation(move_entry(c.move)), c.text) << c.move;
        MoveEntry back;
        const MoveEntry entry = move_entry(c.move);
        ASSERT_TRUE(checkers::parse_move(c.text, back)) << c.text;
        EXPECT_EQ(std::memcmp(&back, &entry, sizeof back), 0) << c.text;
    }
}

TEST(MoveNotation, AMoveOffTheDarkSquaresHasNoText) {
    MoveEntry light = move_entry("C3-D4");
    light.landing_squares[0] = static_cast<std::uint8_t>(square("D5"));
    MoveEntry off = move_entry("C3-D4");
    off.start_square = 200;
    MoveEntry nowhere = move_entry("C3-D4");
    nowhere.landing_squares[0] = 0;
    for (const MoveEntry& entry : {light, off, nowhere}) EXPECT_EQ(checkers::move_notation(entry), "");
}

TEST(MoveNotation, TextThatIsNoMoveIsNotRead) {
    for (const char* text : {"", "22", "22-", "-18", "22-18-14", "22x15-6", "0-4", "22-33", "22:18", "122-18",
                             "22 18", "1x2x3x4x5x6x7x8x9x10x11x12x13x14"}) {
        MoveEntry entry;
        EXPECT_FALSE(checkers::parse_move(text, entry)) << text;
    }
}

} // namespace
} // namespace quorvel
