// The view turned for the black player, and the stored board as red and
// onlookers see it.
#include <gtest/gtest.h>

#include <cstring>

#include "checkers/position.h"
#include "checkers/view.h"
#include "game/rules.h"
#include "session/visit.h"

namespace quorvel {
namespace {

using namespace checkers;
using testing::set_position;
using testing::square;

// Runs the board functions for a visit whose caller decides the orientation: user 7 is red, 9 is
// black and 12 holds neither seat. A test picks the caller first, since viewer_square, load_view
// and save_view are passed no player, and then compares view and stored board. For black, square s
// and 63 - s change places.
class BoardView : public ::testing::Test {
protected:
    void SetUp() override {
        reset_visit();
        visit.door.user_number = 7;
        visit.current_game.red_number = 7;
        visit.current_game.black_number = 9;
    }
    void be_black() { visit.door.user_number = 9; }
    void be_onlooker() { visit.door.user_number = 12; }
};

TEST_F(BoardView, TheBlackPlayerSeesTheBoardTurned) {
    Board stored;
    set_start_position(stored);
    be_black();
    EXPECT_EQ(viewer_square(62), 1);
    EXPECT_EQ(viewer_square(1), 62);
    load_view(visit.view, stored);
    EXPECT_EQ(visit.view[1], k_red_man) << "stored square 62";
    // Empty squares are skipped, so an empty view would pass this loop; the checks before and
    // after it show that men are there.
    for (int s = 0; s < k_squares; ++s) {
        if (visit.view[s] == k_black_man) {
            EXPECT_GE(row_of(s), 5) << s;
        }
        if (visit.view[s] == k_red_man) {
            EXPECT_LE(row_of(s), 2) << s;
        }
    }
    EXPECT_TRUE(side_can_move(visit.view, COLOUR_BLACK)) << "black's men move up";
}

TEST_F(BoardView, RedAndOnlookersSeeTheStoredBoard) {
    Board stored;
    set_start_position(stored);
    for (bool onlooker : {false, true}) {
        // The test framework calls SetUp once per test, so the second pass resets the visit
        // itself.
        SetUp();
        if (onlooker) be_onlooker();
        EXPECT_EQ(viewer_square(62), 62);
        load_view(visit.view, stored);
        EXPECT_EQ(std::memcmp(visit.view, stored, k_squares), 0) << onlooker;
    }
}

TEST_F(BoardView, LoadInPlaceSaveAndTurn) {
    be_black();
    set_position(visit.current_game.board, "B8r H2b");
    // Source and target are one array: a plain copy from s to 63 - s would overwrite squares not
    // yet read.
    load_view(visit.current_game.board, visit.current_game.board);
    EXPECT_EQ(visit.current_game.board[63 - square("B8")], k_red_man) << "turned in place";
    EXPECT_EQ(visit.current_game.board[63 - square("H2")], k_black_man);

    set_position(visit.view, "C3b");
    save_view();
    EXPECT_EQ(visit.current_game.board[63 - square("C3")], k_black_man) << "saved in red's orientation";
    // Had the view been copied unturned, the man would stand here.
    EXPECT_EQ(visit.current_game.board[square("C3")], k_empty);

    turn_view();
    EXPECT_EQ(visit.view[63 - square("C3")], k_black_man);
    // 63 - (63 - s) is s, so a second turn restores the view.
    turn_view();
    EXPECT_EQ(visit.view[square("C3")], k_black_man);
}

} // namespace
} // namespace quorvel
