// Replay: the moves asked for played again from a position rebuilt from the
// start, pauses before each, Q putting the current position back, the last
// move on entering a game, a black viewer's turned board, and histories
// that break off in a damaged file.
#include <gtest/gtest.h>

#include "checkers/board_display.h"
#include "checkers/game_fixture.h"
#include "checkers/replay.h"
#include "checkers/view.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace checkers;
using testing::k_black_player;
using testing::Screen;
using testing::square;

// A legal opening of ten moves, two of them captures, the ninth in a
// second move record.
const std::vector<std::string> k_opening = {"B6-A5", "C3-D4", "F6-G5", "D4-C5", "D6-B4",
                                            "A3-C5", "C7-D6", "G3-H4", "D6-B4", "B2-A3"};

// n must not exceed the ten moves of k_opening, since the range is built without a check. first(5)
// ends with black's capture D6-B4, first(6) with red's answer A3-C5, which takes the man on B4.
std::vector<std::string> first(std::size_t n) { return {k_opening.begin(), k_opening.begin() + static_cast<long>(n)}; }

// replay(0) asks for a count and pauses before a move, while replay(1) plays the last move with no
// prompt. Either way the end must be the current position, so the helpers check both the view in
// memory and the picture on screen against the board kept in the game.
class Replay : public testing::GamePlay {
protected:
    // The board as the caller sees it drawn afresh from the stored game.
    Screen current_board() {
        // draw_board() adds to the same output that the tests search, so the output is set aside
        // here and put back below, as is the view. A test can therefore call this between its own
        // checks without disturbing them.
        const std::string kept = fake.line_output;
        Board view;
        std::memcpy(view, visit.view, k_squares);
        load_view(visit.view, visit.current_game.board);
        fake.line_output.clear();
        draw_board();
        // Taken while the output holds the fresh drawing alone, before the replay's own output is
        // put back.
        Screen drawn = seen();
        fake.line_output = kept;
        std::memcpy(visit.view, view, k_squares);
        return drawn;
    }
    // Rows 23 and 24 are left out because prompts and pauses are written there; the tests check
    // them separately.
    static std::string board_rows(const Screen& seen) {
        std::string rows;
        for (int row = 2; row <= 22; ++row) rows += seen.text(row, 1, 80) + "\n";
        return rows;
    }
    // Compares memory only and says nothing about the screen, which is why the tests pair it with
    // board_rows(). load_view() turns the board for a black viewer, so this works for either
    // colour.
    bool view_is_stored_board() {
        Board stored;
        load_view(stored, visit.current_game.board);
        return std::memcmp(stored, visit.view, k_squares) == 0;
    }
    // Where each pause came in the output, in order; -1 for one missing.
    std::vector<long> pauses(const std::vector<std::string>& texts) {
        // A search starts one character past the previous hit, so a text that appears only before
        // its predecessor counts as missing. A miss leaves the starting point where it was, and
        // the later texts can still be found.
        std::vector<long> at;
        std::size_t from = 0;
        for (const std::string& text : texts) {
            std::size_t found = fake.line_output.find(text, from);
            at.push_back(found == std::string::npos ? -1 : static_cast<long>(found));
            if (found != std::string::npos) from = found + 1;
        }
        return at;
    }
};

TEST_F(Replay, NineAskedOnFiveMovesReplaysAllFiveWithAPauseBeforeEach) {
    add_played_game(first(5));
    draw_board();
    // Nine is more than the five moves made, so five pauses follow and five spaces answer them.
    run("9\r     ", [] { replay(0); });
    EXPECT_EQ(exit_code, -1);
    const std::string& sent = fake.line_output;
    EXPECT_NE(sent.find("5 moves have been made"), std::string::npos);
    EXPECT_NE(sent.find("How many moves would you like to re-play? ___"), std::string::npos);
    for (long at : pauses({"  5 moves remaining  ", "  4 moves remaining  ", "  3 moves remaining  ",
                           "  2 moves remaining  ", "  1 move remaining  "}))
        EXPECT_NE(at, -1);
    // The last pause comes before the last move; none follows it.
    EXPECT_EQ(sent.find("0 moves remaining"), std::string::npos);
    EXPECT_TRUE(view_is_stored_board());
    Screen after = seen();
    EXPECT_EQ(board_rows(after), board_rows(current_board())) << after.dump();
    EXPECT_EQ(after.row(23), "");
    EXPECT_EQ(after.row(24), "");
}

TEST_F(Replay, AtThePauseTheBoardStandsBeforeTheMoveToCome) {
    add_played_game(first(5));
    draw_board();
    // With two of five moves asked for, the position after move 3 is rebuilt and the keys run out
    // at the first pause, before moves 4 and 5.
    Screen seen = run_until_wait("2\r", [] { replay(0); });
    EXPECT_EQ(seen.find_row("  2 moves remaining"), 23);
    // Before move 4 (D4-C5) red's man is still on D4.
    EXPECT_EQ(seen.text(cell_row(square("D4")), cell_column(square("D4")), 5), "  x  ") << seen.dump();
    EXPECT_EQ(seen.text(cell_row(square("C5")), cell_column(square("C5")), 5), "     ");
    EXPECT_EQ(seen.text(cell_row(square("D6")), cell_column(square("D6")), 5), "  o  ");
    EXPECT_NE(seen.row(24).find("Spacebar to continue   Q to quit"), std::string::npos);
}

TEST_F(Replay, QAtAPauseReturnsTheBoardToTheCurrentPosition) {
    add_played_game(first(5));
    draw_board();
    // The space lets move 3 be played and q answers the pause before move 4. The board then shows
    // the position after move 3 and has to jump ahead to the one after move 5.
    run("3\r q", [] { replay(0); });
    EXPECT_EQ(exit_code, -1);
    EXPECT_NE(fake.line_output.find("  2 moves remaining  "), std::string::npos);
    EXPECT_EQ(fake.line_output.find("  1 move remaining  "), std::string::npos);
    EXPECT_TRUE(view_is_stored_board());
    Screen after = seen();
    EXPECT_EQ(board_rows(after), board_rows(current_board())) << after.dump();
    EXPECT_EQ(after.row(24), "");
}

TEST_F(Replay, AnEmptyCountLeavesBoardAndViewAsTheyWere) {
    add_played_game(first(5));
    draw_board();
    const Screen before = seen();
    run("\r", [] { replay(0); });
    EXPECT_EQ(exit_code, -1);
    EXPECT_TRUE(view_is_stored_board());
    Screen after = seen();
    EXPECT_EQ(board_rows(after), board_rows(before));
    EXPECT_EQ(after.row(23), "");
    EXPECT_EQ(after.row(24), "");
}

TEST_F(Replay, AGameWithoutMoves) {
    add_game("C3r F6b", 'B');
    run(" ", [] { replay(0); });
    EXPECT_NE(seen_until("Spacebar to continue ").find_row("No moves have been taken!"), 0);
    EXPECT_EQ(seen().row(23), "");

    // Without this the screen would still include the drawing and message of the first call.
    fake.line_output.clear();
    run("", [] { replay(1); });
    EXPECT_EQ(board_rows(seen()), board_rows(current_board())) << "a fresh board, nothing else";
}

TEST_F(Replay, EnteringAGameShowsTheBoardBeforeTheLastMoveThenPlaysIt) {
    add_played_game(first(6));
    run("", [] { replay(1); });
    EXPECT_EQ(exit_code, -1) << "no pause, no prompt";
    EXPECT_EQ(fake.line_output.find("remaining"), std::string::npos);
    // The first flash is of the piece leaving A3: the board then is the one
    // before the last move.
    Screen before = seen_until("\x1b[5m");
    EXPECT_EQ(before.text(cell_row(square("A3")), cell_column(square("A3")), 5), "  x  ") << before.dump();
    EXPECT_EQ(before.text(cell_row(square("B4")), cell_column(square("B4")), 5), "  o  ");
    // Move 5, D6-B4, took red's man on C5, so one piece is already in red's panel. Black's first
    // loss is the move about to be played.
    EXPECT_EQ(before.text(5, 68, 11), " x         ") << "red has lost one";
    EXPECT_EQ(before.text(15, 68, 11), "           ") << "black none yet";
    Screen after = seen();
    EXPECT_EQ(after.text(cell_row(square("C5")), cell_column(square("C5")), 5), "  x  ");
    EXPECT_EQ(after.text(cell_row(square("B4")), cell_column(square("B4")), 5), "     ");
    EXPECT_EQ(after.text(15, 68, 11), " o         ");
    EXPECT_EQ(board_rows(after), board_rows(current_board()));
}

TEST_F(Replay, AReplayAcrossTwoMoveRecordsReachesTheCurrentPosition) {
    const int n = add_played_game(k_opening);
    // A move record holds eight entries, so moves 9 and 10 need the second one. The test would
    // prove nothing about following the chain if this link were 0.
    ASSERT_NE(stored<MoveRecord>(stored<GameRecord>(n).first_move_record).next_move_record, 0);
    draw_board();
    run("10\r" + std::string(10, ' '), [] { replay(0); });
    EXPECT_EQ(exit_code, -1);
    EXPECT_NE(fake.line_output.find("  1 move remaining  "), std::string::npos);
    EXPECT_TRUE(view_is_stored_board());
    EXPECT_EQ(board_rows(seen()), board_rows(current_board()));
}

TEST_F(Replay, ABlackViewerSeesEveryMoveTurned) {
    add_played_game(first(6));
    become(k_black_player);
    // The view was made before the change of player and has to be loaded again to be turned for
    // black. Turning mirrors the letter and takes the digit from nine: A3 becomes H6, B4 becomes
    // G5.
    load_view(visit.view, visit.current_game.board);
    run("", [] { replay(1); });
    // Red's A3-C5 is H6-F4 on his board.
    Screen before = seen_until("\x1b[5m");
    EXPECT_EQ(before.text(cell_row(square("H6")), cell_column(square("H6")), 5), "  x  ") << before.dump();
    EXPECT_EQ(before.text(cell_row(square("G5")), cell_column(square("G5")), 5), "  o  ");
    Screen after = seen();
    EXPECT_EQ(after.text(cell_row(square("F4")), cell_column(square("F4")), 5), "  x  ") << after.dump();
    EXPECT_EQ(after.text(cell_row(square("G5")), cell_column(square("G5")), 5), "     ");
    EXPECT_EQ(after.row(22).find("Bert Black") != std::string::npos, true);
    EXPECT_TRUE(view_is_stored_board());
}

// Each case damages the history but leaves the game's board alone, so the current position can
// still be shown when the moves cannot be followed to the end.
TEST_F(Replay, ADamagedHistoryStopsAtTheBreakWithTheCurrentPositionShown) {
    struct Case {
        const char* what;
        std::function<void(GameRecord&)> damage;
    };
    const Case cases[] = {
        {"fewer moves stored than counted", [](GameRecord& game) { game.move_count = 12; }},
        {"a chain leading to a player record",
         [this](GameRecord& game) {
             MoveRecord moves = stored<MoveRecord>(game.first_move_record);
             moves.next_move_record = static_cast<std::int16_t>(player_record(k_black_player));
             visit_store().write(game.first_move_record, moves);
         }},
        {"no move record at all", [](GameRecord& game) { game.first_move_record = 0; }},
        {"a square off the board",
         [this](GameRecord& game) {
             MoveRecord moves = stored<MoveRecord>(game.first_move_record);
             // This is the landing square of move 4, and the board's squares end at 63. The break
             // thus lies in the middle of the history, after three good moves.
             moves.move_entries[3].landing_squares[0] = 200;
             visit_store().write(game.first_move_record, moves);
         }},
    };
    for (const Case& c : cases) {
        for (int count : {1, 0}) {
            // A new game for each count, since the damage is written to the stored records and
            // would carry over.
            const int n = add_played_game(k_opening);
            c.damage(visit.current_game);
            visit_store().write(n, visit.current_game);
            fake.line_output.clear();
            draw_board();
            run(count == 0 ? "12\r" + std::string(12, ' ') : "", [count] { replay(count); });
            EXPECT_EQ(exit_code, -1) << c.what << ", count " << count;
            EXPECT_TRUE(view_is_stored_board()) << c.what << ", count " << count;
            EXPECT_EQ(board_rows(seen()), board_rows(current_board())) << c.what << ", count " << count;
        }
    }
}

} // namespace
} // namespace quorvel
