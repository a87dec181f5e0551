// The rules on small positions: steps and jumps of men and kings, forced
// capture, crowning ending the move, and blocked sides.
#include <gtest/gtest.h>

#include <cstring>

#include "checkers/position.h"
#include "game/game_record.h"
#include "game/rules.h"

namespace quorvel {
namespace {

using namespace checkers;
using namespace game;
using testing::set_position;
using testing::square;

// One step on a small board, with squares named as the mover sees them: its men go up the view,
// towards row 8, whichever colour they have.
struct StepCase {
    const char* what;
    const char* pieces;
    const char* from;
    const char* to;
    // Set when a simple step is not allowed, so a step that would otherwise be simple becomes
    // illegal while jumps keep their result.
    bool jumps_only;
    Step expected;
};

TEST(BoardRules, ClassifyStepJudgesEveryKindOfStep) {
    // Squares count from A8 = 0 along each row to H1 = 63, so a man's steps are -9 and -7 and its
    // jumps -18 and -14; a king adds the positive ones. The offset alone is not enough at the
    // edges: A3 is 40, and 40 - 9 = 31 is H5, on the other side of the board. The wrap cases put a
    // piece where the jump would need one, so only the column check can refuse them.
    const StepCase cases[] = {
        {"man steps up left", "D4r", "D4", "C5", false, Step::simple},
        {"man steps up right", "D4r", "D4", "E5", false, Step::simple},
        {"a black man also moves up the view", "D4b", "D4", "C5", false, Step::simple},
        {"man steps back", "D4r", "D4", "C3", false, Step::illegal},
        {"man jumps back", "D4r C3b", "D4", "B2", false, Step::illegal},
        {"step onto an own piece", "D4r E5r", "D4", "E5", false, Step::illegal},
        {"step onto an opponent", "D4r E5b", "D4", "E5", false, Step::illegal},
        {"man jumps a man", "D4r E5b", "D4", "F6", false, Step::jumps_man},
        {"man jumps a king", "D4r E5B", "D4", "F6", false, Step::jumps_king},
        {"black man jumps a red man", "D4b C5r", "D4", "B6", false, Step::jumps_man},
        {"jump over an own piece", "D4r E5r", "D4", "F6", false, Step::illegal},
        {"jump over an empty square", "D4r", "D4", "F6", false, Step::illegal},
        {"jump onto an occupied square", "D4r E5b F6b", "D4", "F6", false, Step::illegal},
        {"simple step when only jumps count", "D4r", "D4", "C5", true, Step::illegal},
        {"jump when only jumps count", "D4r E5b", "D4", "F6", true, Step::jumps_man},
        {"straight up", "D4r", "D4", "D5", false, Step::illegal},
        {"sideways", "D4r", "D4", "F4", false, Step::illegal},
        {"three squares along a diagonal", "D4r E5b", "D4", "G7", false, Step::illegal},
        {"king steps back left", "D4R", "D4", "C3", false, Step::simple},
        {"king steps back right", "D4R", "D4", "E3", false, Step::simple},
        {"king jumps back over a man", "D4R C3b", "D4", "B2", false, Step::jumps_man},
        {"king jumps back over a king", "D4R C3B", "D4", "B2", true, Step::jumps_king},
        {"king does not fly two squares", "D4R", "D4", "F6", false, Step::illegal},
        {"king two squares back over nothing", "D4R", "D4", "B2", false, Step::illegal},
        {"king jumps an own piece", "D4R C3r", "D4", "B2", false, Step::illegal},
        {"king three squares", "D4R", "D4", "G7", false, Step::illegal},
        {"king steps when only jumps count", "D4R", "D4", "C3", true, Step::illegal},
        {"nothing on the start square", "", "D4", "C5", false, Step::illegal},
        {"column 0, offset -9 wraps to column 7", "A3r", "A3", "H5", false, Step::illegal},
        {"column 0, offset -18 wraps", "A3r H5b", "A3", "G6", false, Step::illegal},
        {"column 0, king offset +7 stays on the row", "A3R", "A3", "H3", false, Step::illegal},
        {"column 0, king offset +14 wraps", "A3R H3b", "A3", "G2", false, Step::illegal},
        {"column 7, offset -7 stays on the row", "H4r", "H4", "A4", false, Step::illegal},
        {"column 7, offset -14 wraps", "H4r A4b", "H4", "B5", false, Step::illegal},
        {"a foreign byte is no piece to move", "D4?", "D4", "C5", false, Step::illegal},
        {"a foreign byte is no piece to jump", "D4r E5?", "D4", "F6", false, Step::illegal},
        {"a byte of both colours is no piece to jump", "D4r E5!", "D4", "F6", false, Step::illegal},
        {"a foreign byte does not block a square", "D4r C5?", "D4", "C5", false, Step::simple},
    };
    for (const auto& c : cases) {
        Board board;
        set_position(board, c.pieces);
        EXPECT_EQ(classify_step(board, square(c.from), square(c.to), c.jumps_only), c.expected) << c.what;
    }
    Board board;
    set_position(board, "H1R A8r");
    // The offsets +9 for a king and -9 for a man are ordinary steps, but 72 and -9 lie outside 0
    // to 63 and must be refused as targets.
    EXPECT_EQ(classify_step(board, 63, 72, false), Step::illegal) << "off the bottom";
    EXPECT_EQ(classify_step(board, 0, -9, false), Step::illegal) << "off the top";
}

// Both answers are checked for each position, because a side may have a step without having a
// jump.
struct SideCase {
    const char* what;
    const char* pieces;
    std::uint8_t colour;
    bool can_move;
    bool can_jump;
};

TEST(BoardRules, SidesThatCanMoveAndJump) {
    // In the blocked case B2 is 49. Both steps, A3 and C3, are taken, and so is D4 behind C3. The
    // jump over A3 would land on 49 - 18 = 31, the empty H5 across the edge, so a missing column
    // check would wrongly give the side a move.
    const SideCase cases[] = {
        {"a free man", "D4r", COLOUR_RED, true, false},
        {"a man that can jump", "D4r E5b", COLOUR_RED, true, true},
        {"men do not jump back", "D4r C3b B2b E3b", COLOUR_RED, true, false},
        {"a king jumps back", "D4R C3b", COLOUR_RED, true, true},
        {"a man on the far row is stuck", "B8r", COLOUR_RED, false, false},
        {"a king on the far row steps back", "B8R", COLOUR_RED, true, false},
        {"blocked by pieces, and no wrap to H5", "B2r A3b C3b D4b", COLOUR_RED, false, false},
        {"no jump round the edge to H7", "B4r A5b", COLOUR_RED, true, false},
        {"a king jumps back from the edge", "H4R G3b", COLOUR_RED, true, true},
        {"no jump over a foreign byte", "D4r E5? C5?", COLOUR_RED, true, false},
        {"a foreign byte is landed on as an empty square", "D4r E5b F6?", COLOUR_RED, true, true},
        {"a side with no pieces", "D4r", COLOUR_BLACK, false, false},
        {"a foreign byte with the black bit", "D4?", COLOUR_BLACK, false, false},
        {"a byte of both colours, for black", "D4!", COLOUR_BLACK, false, false},
        {"a byte of both colours, for red", "D4!", COLOUR_RED, false, false},
    };
    for (const auto& c : cases) {
        Board board;
        set_position(board, c.pieces);
        EXPECT_EQ(side_can_move(board, c.colour), c.can_move) << c.what;
        EXPECT_EQ(side_can_jump(board, c.colour), c.can_jump) << c.what;
    }
}

struct RulingCase {
    const char* what;
    const char* pieces;
    const char* from;
    const char* to;
    // Counts the landing squares already made in this move: 0 is the first step, and anything
    // higher means the piece has just jumped.
    int step_index;
    StepRuling expected;
};

TEST(BoardRules, JudgeStepAppliesForcedCaptureAndJumpsAfterAJump) {
    // Forced capture looks at all pieces of the mover's side but not at how much a jump takes: D4
    // may take one man although A3 could take two, by way of C5 to E7. From index 1 on only a jump
    // is accepted. A move has room for twelve landing squares, so index 11 is the last one
    // allowed.
    const RulingCase cases[] = {
        {"a simple step with no jump anywhere", "D4r A3r", "A3", "B4", 0, StepRuling::step},
        {"another piece could jump", "D4r E5b A3r", "A3", "B4", 0, StepRuling::must_jump},
        {"a king elsewhere could jump back", "D4R C3b A3r", "A3", "B4", 0, StepRuling::must_jump},
        {"an opponent's jump does not count", "C5r D4b A1r", "A1", "B2", 0, StepRuling::step},
        {"any jump, though another takes more", "D4r E5b A3r B4b D6b", "D4", "F6", 0, StepRuling::jump},
        {"an illegal first step", "D4r", "D4", "C3", 0, StepRuling::illegal},
        {"a simple step after a jump", "F6r", "F6", "E7", 1, StepRuling::illegal},
        {"a jump after a jump", "F6r G7b", "F6", "H8", 1, StepRuling::jump},
        {"a twelfth landing square", "F6r G7b", "F6", "H8", 11, StepRuling::jump},
        {"no thirteenth", "F6r G7b", "F6", "H8", 12, StepRuling::illegal},
    };
    for (const auto& c : cases) {
        Board board;
        set_position(board, c.pieces);
        EXPECT_EQ(judge_step(board, square(c.from), square(c.to), c.step_index), c.expected) << c.what;
    }
}

TEST(BoardRules, CrowningOnTheFarRowEndsTheMove) {
    Board board;
    set_position(board, "C7r");
    // The return value reports a crowning, not whether the move succeeded; the step itself is not
    // judged here.
    EXPECT_TRUE(move_piece(board, square("C7"), square("B8"))) << "crowned by a step";
    EXPECT_EQ(board[square("B8")], k_red_king);
    EXPECT_EQ(board[square("C7")], k_empty);

    // By a jump, with a second jump open to the new king.
    set_position(board, "C6r D7b F7b");
    ASSERT_EQ(judge_step(board, square("C6"), square("E8"), 0), StepRuling::jump);
    EXPECT_TRUE(move_piece(board, square("C6"), square("E8")));
    // move_piece leaves the jumped piece standing, so the caller has to take it off. Here that is
    // D7, midway between C6 and E8.
    board[jumped_square(square("C6"), square("E8"))] = k_empty;
    EXPECT_EQ(board[square("E8")], k_red_king);
    EXPECT_EQ(classify_step(board, square("E8"), square("G6"), true), Step::jumps_man) << "the king could jump on";
    // The piece passed in is the man that made the jump, while E8 now holds a king. That change
    // ends the move although the jump over F7 to G6 is open and only one step has been made.
    EXPECT_FALSE(move_goes_on(board, square("E8"), k_red_man, 1, true)) << "but the move ends";

    // Row 8 of the view is the crowning row for black too, because the board is turned towards the
    // mover.
    set_position(board, "C7b");
    EXPECT_TRUE(move_piece(board, square("C7"), square("D8")));
    EXPECT_EQ(board[square("D8")], k_black_king) << "a black viewer's man";

    set_position(board, "C7R");
    EXPECT_FALSE(move_piece(board, square("C7"), square("B8"))) << "a king is not crowned again";
    EXPECT_EQ(board[square("B8")], k_red_king);
}

TEST(BoardRules, AMoveGoesOnOnlyAfterAJumpWithinTwelveSteps) {
    Board board;
    set_position(board, "F6r");
    // F6 stands alone with nothing to take, and the answer is still true: the function says
    // whether the rules let the move continue, not whether a further jump exists.
    EXPECT_TRUE(move_goes_on(board, square("F6"), k_red_man, 1, true));
    EXPECT_TRUE(move_goes_on(board, square("F6"), k_red_man, 11, true));
    // The count is of steps already made, so 12 leaves no room, matching the index that judge_step
    // refuses.
    EXPECT_FALSE(move_goes_on(board, square("F6"), k_red_man, 12, true));
    EXPECT_FALSE(move_goes_on(board, square("F6"), k_red_man, 1, false)) << "after a simple step";
}

TEST(BoardRules, StartPosition) {
    Board board;
    // Filling the board with a stray byte first makes a square that set_start_position leaves
    // unwritten show up, instead of passing as empty by chance.
    std::memset(board, 0xFF, sizeof board);
    set_start_position(board);
    int black = 0, red = 0;
    for (int s = 0; s < k_squares; ++s) {
        if (board[s] == k_empty) continue;
        // A8 is square 0 and light, so an odd sum of row and column marks a dark square.
        EXPECT_EQ((row_of(s) + column_of(s)) % 2, 1) << "on a dark square: " << s;
        if (board[s] == k_black_man) {
            // Rows count from the top, so black fills rows 0 to 2 and red rows 5 to 7, four dark
            // squares in each, which gives the twelve men counted below.
            EXPECT_LE(row_of(s), 2) << s;
            ++black;
        } else if (board[s] == k_red_man) {
            EXPECT_GE(row_of(s), 5) << s;
            ++red;
        } else {
            ADD_FAILURE() << "byte " << int(board[s]) << " on " << s;
        }
    }
    EXPECT_EQ(black, 12);
    EXPECT_EQ(red, 12);
    EXPECT_EQ(board[1], k_black_man);
    EXPECT_EQ(board[62], k_red_man);
}

// The position is written as the player who has just moved sees it; the question is whether the
// other side has a reply.
struct EndCase {
    const char* what;
    bool viewer_black;
    const char* view; // after the viewer's move
    std::int16_t expected;
};

TEST(BoardRules, EndOfGameWhenTheOpponentCannotMove) {
    // A jump counts as a reply. With B4 and C3 both taken, the man on A5 can neither step nor jump
    // and its side loses; without the piece on C3 it can jump B4 and the game runs on.
    const EndCase cases[] = {
        {"black has no pieces", false, "D4r", k_result_red_won},
        {"black is blocked", false, "A5b B4r C3r", k_result_red_won},
        {"black can still move", false, "A5b D4r", k_result_running},
        {"black can still jump", false, "A5b B4r", k_result_running},
        {"red has no pieces", true, "D4b", k_result_black_won},
        {"red is blocked", true, "A5r B4b C3b", k_result_black_won},
        {"red can still move", true, "A5r D4b", k_result_running},
        {"red can still jump", true, "A5r B4b", k_result_running},
    };
    for (const auto& c : cases) {
        const std::uint8_t mover = c.viewer_black ? COLOUR_BLACK : COLOUR_RED;
        Board stored;
        set_position(stored, c.view);
        // Source and target are the same array, so the turn has to work in place.
        // result_after_move expects the stored orientation whichever colour moved, hence the turn
        // before the call.
        orient_for(stored, stored, mover); // back in red's orientation
        EXPECT_EQ(result_after_move(stored, mover), c.expected) << c.what;
    }
}

} // namespace
} // namespace quorvel
