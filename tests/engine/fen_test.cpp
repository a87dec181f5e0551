// Positions read from the value of a PDN FEN tag, and the lines refused.
#include <gtest/gtest.h>

#include "engine/fen.h"

namespace quorvel {
namespace {

using engine::bit;
using engine::Mask;

// Turns the square numbers of the notation, which start at 1, into bits, which start at 0: square
// 14 becomes bit 13.
Mask squares(std::initializer_list<int> numbers) {
    Mask mask = 0;
    for (int n : numbers) mask |= bit(n - 1);
    return mask;
}

// W stands for red here. Each text is read into a fresh position, and both sides, the kings and
// the side to move are compared, so a list credited to the wrong side shows.
TEST(EngineFen, ReadsTheSideToMoveMenAndKings) {
    struct Case {
        const char* text;
        engine::Side to_move;
        Mask black, red, kings;
    };
    // Squares 1 to 12 fill the low twelve bits and 21 to 32 the high twelve, whether listed singly
    // or as a range. The other texts cover a K before single squares, the lists in either order,
    // quotes with blanks and a carriage return around the text, an empty list and a closing full
    // stop.
    const Case cases[] = {
        {"B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12", engine::Side::black, 0x00000FFFu,
         0xFFF00000u, 0},
        {"W:WK14,30:BK1,K5", engine::Side::red, squares({1, 5}), squares({14, 30}), squares({1, 5, 14})},
        {"B:B1-12:W21-32", engine::Side::black, 0x00000FFFu, 0xFFF00000u, 0},
        {"  \"W:W18:BK3\"  \r", engine::Side::red, squares({3}), squares({18}), squares({3})},
        {"W:W:B9.", engine::Side::red, squares({9}), 0, 0},
    };
    for (const Case& c : cases) {
        engine::Position p;
        std::string error;
        ASSERT_TRUE(engine::parse_fen(c.text, p, error)) << c.text << ": " << error;
        EXPECT_EQ(p.to_move, c.to_move) << c.text;
        EXPECT_EQ(p.black, c.black) << c.text;
        EXPECT_EQ(p.red, c.red) << c.text;
        EXPECT_EQ(p.kings, c.kings) << c.text;
    }
}

// The reason is compared word for word, so changing a message in parse_fen means changing it here
// too.
TEST(EngineFen, RefusesWhatIsNoPositionWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Most texts break one rule and are otherwise well formed. 20-32 is thirteen squares, one more
    // than a side may have. The last two put a man on its own far row: 29 to 32 for black, 1 to 4
    // for red. The bad list is quoted back whole, "21,x", not just its faulty part.
    const Case cases[] = {
        {"", "no position"},
        {"X:W21:B1", "a position starts with the side to move, B or W, and a colon"},
        {"B W21:B1", "a position starts with the side to move, B or W, and a colon"},
        {"B:W21", "the pieces come as two lists, one after W and one after B"},
        {"B:W21:W22", "the pieces come as two lists, one after W and one after B"},
        {"B:W21:B1:B2", "the pieces come as two lists, one after W and one after B"},
        {"B:W21,x:B5", "\"21,x\" is not a list of squares"},
        {"B:W21,:B5", "a square is missing after the last comma"},
        {"B:W33:B5", "there is no square 33"},
        {"B:W0:B5", "there is no square 0"},
        {"B:W21:B21", "square 21 is given twice"},
        {"B:W12-9:B1", "the range 12-9 is empty"},
        {"B:W20-32:B1", "a side has more than 12 pieces"},
        {"B:W21:B30", "the man on square 30 stands on its crowning row: it would be a king"},
        {"W:W2:B5", "the man on square 2 stands on its crowning row: it would be a king"},
    };
    for (const Case& c : cases) {
        engine::Position p;
        std::string error;
        EXPECT_FALSE(engine::parse_fen(c.text, p, error)) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

} // namespace
} // namespace quorvel
