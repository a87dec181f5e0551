// The move dialogue: squares typed in either order, the ways back that
// leave everything as it was, refused steps, multi-jumps, crowning, the
// confirmation, the move history and the end of a game by the move.
#include <gtest/gtest.h>

#include "checkers/board_display.h"
#include "checkers/game_fixture.h"
#include "checkers/take_turn.h"
#include "checkers/view.h"
#include "game/game_record.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace checkers;
using namespace game;
using testing::k_black_player;
using testing::k_red_player;
using testing::Screen;
using testing::square;

// The tests look at three places where a move leaves traces: the screen, the game held in visit,
// and the data file. Screen and view change while the move is being entered; the file must wait
// for the confirmation.
class TakeTurn : public testing::GamePlay {
protected:
    // The board drawn afresh, then the dialogue with the keys; the screen
    // after it.
    Screen turn(const std::string& keys) {
        // The output is emptied first so that a later seen_until() finds the prompts of this turn
        // and not those of an earlier one in the same test. It still holds the whole dialogue
        // afterwards, so messages wiped from the final screen can be looked up.
        fake.line_output.clear();
        draw_board();
        run(keys, [] { take_turn(); });
        return seen();
    }
    // The name is read in the viewer's own orientation. A square's text is five columns wide with
    // the piece in the middle one, which is why the blink checks look at cell_column() + 2.
    static std::string cell(const Screen& seen, const char* name) {
        return seen.text(cell_row(square(name)), cell_column(square(name)), 5);
    }
    // A row with the text centred as put_centred writes it, trailing blanks
    // cut as Screen::row cuts them.
    static std::string centred(std::string text) {
        // Trailing blanks count for the centring and are cut only afterwards. "Is this move OK?
        // (Y/N) " has 23 characters with its last blank, so (80 - 23) / 2 - 1 gives 27 blanks
        // before it. The text must have at most 78 characters, as the subtraction is unsigned and
        // would wrap round.
        std::string row = std::string((80 - text.size()) / 2 - 1, ' ') + text;
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
    static std::string panels(const Screen& seen) {
        std::string text;
        // Rows 5 to 9 are red's panel of pieces off the board, rows 15 to 19 black's, with three
        // pieces to a row.
        for (int row : {5, 6, 7, 8, 9, 15, 16, 17, 18, 19}) text += seen.text(row, 68, 11) + "|";
        return text;
    }
};

TEST_F(TakeTurn, ASimpleMoveWaitsForYAndAHangUpLosesIt) {
    const int n = add_game("C3r F6b", 'R');
    const std::string before = data_file();
    draw_board();
    // The keys end at the question, so the dialogue is cut off while waiting for Y or N. Exit code
    // 100 marks that, where -1 means take_turn() returned by itself.
    Screen seen = run_until_wait("c3d4", [] { take_turn(); });
    EXPECT_EQ(exit_code, 100);
    EXPECT_EQ(seen.row(23), centred("Is this move OK? (Y/N) ")) << seen.dump();
    EXPECT_EQ(cell(seen, "D4"), "  x  ");
    EXPECT_EQ(cell(seen, "C3"), "     ");
    EXPECT_EQ(data_file(), before) << "nothing reaches the file before Y";
    EXPECT_EQ(stored<GameRecord>(n).move_count, 0);
}

TEST_F(TakeTurn, YStoresTheMoveAndHandsTheTurnOver) {
    const int n = add_game("C3r F6b", 'R');
    // Moves the clock on from the time of the setup, so that the stamp checked below must come
    // from the move itself.
    fake.advance(5000);
    const StoredTime moved_at = static_cast<StoredTime>(fake.wall);
    Screen seen = turn("c3d4y");
    EXPECT_EQ(exit_code, -1) << seen.dump();
    const GameRecord game = stored<GameRecord>(n);
    EXPECT_EQ(game.to_move, 'B');
    EXPECT_EQ(game.move_count, 1);
    EXPECT_EQ(game.stamp_time, moved_at);
    EXPECT_EQ(game.board[square("D4")], k_red_man);
    EXPECT_EQ(game.board[square("C3")], k_empty);
    EXPECT_EQ(game.result, 0);
    const MoveRecord moves = stored<MoveRecord>(game.first_move_record);
    EXPECT_EQ(moves.record_type, type_move);
    EXPECT_EQ(moves.entry_count, 1);
    EXPECT_EQ(moves.next_move_record, 0);
    EXPECT_EQ(moves.move_entries[0].start_square, square("C3"));
    EXPECT_EQ(moves.move_entries[0].landing_squares[0], square("D4"));
    // A zero landing square ends the list, so a simple step is one square followed by 0.
    EXPECT_EQ(moves.move_entries[0].landing_squares[1], 0);
    EXPECT_EQ(moves.move_entries[0].capture_flag, 0);
    EXPECT_EQ(cell(seen, "D4"), "  x  ");
    EXPECT_EQ(seen.row(23), "");
    EXPECT_EQ(seen.row(24), "");
}

TEST_F(TakeTurn, ABlackCallersMoveIsStoredInRedsOrientation) {
    const int n = add_game("C3r F6b", 'B');
    become(k_black_player);
    load_view(visit.view, visit.current_game.board);
    turn("c3d4y"); // his C3 is red's F6
    const GameRecord game = stored<GameRecord>(n);
    // Turning the board back maps his C3-D4 to F6-E5: the letters are mirrored and each digit is
    // taken from nine.
    EXPECT_EQ(game.board[square("E5")], k_black_man);
    EXPECT_EQ(game.board[square("F6")], k_empty);
    EXPECT_EQ(game.to_move, 'R');
    const MoveEntry& entry = stored<MoveRecord>(game.first_move_record).move_entries[0];
    EXPECT_EQ(entry.start_square, square("F6"));
    EXPECT_EQ(entry.landing_squares[0], square("E5"));
}

TEST_F(TakeTurn, ASquareIsALetterAndADigitInEitherOrderWithAHyphenShown) {
    add_game("C3r F6b", 'R');
    // The n takes the move back, so the second dialogue below starts again with the man on C3.
    turn("3C4dn");
    Screen at_question = seen_until("Is this move OK? (Y/N) ");
    EXPECT_EQ(cell(at_question, "D4"), "  x  ") << at_question.dump();
    EXPECT_EQ(cell(at_question, "C3"), "     ");

    fake.line_output.clear();
    // The keys stop after the letter of the second square. The hyphen is already there, and the
    // first square is shown in the order it was typed, not as C-3.
    Screen seen = run_until_wait("3Cd", [] { take_turn(); });
    EXPECT_EQ(seen.text(23, 32, 15), "Move from : 3-C") << seen.dump();
    EXPECT_EQ(seen.text(24, 32, 14), "Move to   : D-");
}

TEST_F(TakeTurn, TheMovingPieceBlinksWhileItsDestinationIsAsked) {
    add_game("C3r F6b", 'R');
    draw_board();
    Screen seen = run_until_wait("c3", [] { take_turn(); });
    EXPECT_TRUE(seen.cell(cell_row(square("C3")), cell_column(square("C3")) + 2).blink);
    EXPECT_EQ(seen.text(23, 32, 15), "Move from : C-3");
    EXPECT_EQ(seen.text(24, 32, 11), "Move to   :");
}

TEST_F(TakeTurn, EnterOrQAtAnyKeyOfTheFirstTwoSquaresLeavesEverythingAsItWas) {
    // The keys break off at the first, second, third and fourth key of the two squares, with the
    // letter or the digit typed first.
    for (const char* keys : {"\n", "\r", "q", "c\r", "3q", "c3\r", "c3q", "c3d\r", "c34q"}) {
        const int n = add_game("C3r F6b", 'R');
        const GameRecord game = visit.current_game;
        const std::string before = data_file();
        Screen seen = turn(keys);
        EXPECT_EQ(exit_code, -1) << keys;
        EXPECT_EQ(data_file(), before) << keys;
        EXPECT_EQ(std::memcmp(&visit.current_game, &game, sizeof game), 0) << keys;
        EXPECT_EQ(visit.view[square("C3")], k_red_man) << keys;
        EXPECT_EQ(cell(seen, "C3"), "  x  ") << keys;
        // The piece blinks once its square has been entered, so leaving at the destination has to
        // draw it again without the blink.
        EXPECT_FALSE(seen.cell(cell_row(square("C3")), cell_column(square("C3")) + 2).blink) << keys;
        EXPECT_EQ(seen.row(23), "") << keys;
        EXPECT_EQ(seen.row(24), "") << keys;
        // Shows that the way out was taken at the squares themselves and not by refusing the move
        // at the confirmation.
        EXPECT_EQ(fake.line_output.find("Is this move OK?"), std::string::npos) << keys;
        EXPECT_EQ(stored<GameRecord>(n).move_count, 0) << keys;
    }
}

TEST_F(TakeTurn, ASquareWithoutTheCallersPieceIsNamedLetterFirst) {
    struct Case {
        const char* keys;
        const char* message;
    };
    for (const Case c :
         {Case {"5c", "You don't have a piece at C-5!"}, Case {"f6", "You don't have a piece at F-6!"}}) {
        add_game("C3r F6b", 'R');
        const std::string before = data_file();
        turn(std::string(c.keys) + " ");
        Screen seen = seen_until("Spacebar to continue ");
        EXPECT_EQ(seen.row(23), centred(c.message)) << seen.dump();
        EXPECT_EQ(exit_code, -1);
        EXPECT_EQ(data_file(), before);
    }
}

TEST_F(TakeTurn, ARefusedStepAbandonsTheWholeMove) {
    struct Case {
        const char* what;
        const char* pieces;
        const char* keys;
        const char* message;
    };
    // In the second case A3 can take B4 by landing on C5, so the step from C3 is refused although
    // the square is free. In the last two cases jumps have already been made on the view when the
    // bad square comes, and they have to be undone.
    const Case cases[] = {
        {"a man stepping back", "C3r F6b", "c3b2", "That is not a legal move!"},
        {"a simple step while another piece can jump", "C3r A3r B4b F8b", "c3d4",
         "You must make a jump when there is one available!"},
        {"a step after a jump", "A1r B2b D4b F8b", "a1c3b4", "That is not a legal move!"},
        {"a bad square after two jumps", "A1r B2b D4b H8b", "a1c3e5h2", "That is not a legal move!"},
    };
    for (const Case& c : cases) {
        add_game(c.pieces, 'R');
        const GameRecord game = visit.current_game;
        Board position;
        std::memcpy(position, visit.view, k_squares);
        const std::string before = data_file();
        // The space answers the message of refusal. The message is gone from the final screen, so
        // it is looked up in the output as it stood at that prompt.
        Screen after = turn(std::string(c.keys) + " ");
        EXPECT_EQ(exit_code, -1) << c.what << ": back to the game menu after the space bar";
        EXPECT_EQ(seen_until("Spacebar to continue ").row(23), centred(c.message)) << c.what;
        EXPECT_EQ(std::memcmp(visit.view, position, k_squares), 0) << c.what;
        EXPECT_EQ(std::memcmp(&visit.current_game, &game, sizeof game), 0) << c.what;
        EXPECT_EQ(data_file(), before) << c.what;
        EXPECT_EQ(after.row(23), "") << c.what;
    }
}

TEST_F(TakeTurn, JumpsAlreadyMadeComeBackOnScreenWithThePanels) {
    add_game("A1r B2b D4b H8b", 'R');
    // The man takes B2 and D4 and stands on E5 when H2 is refused, so two captures and three
    // squares have to be put back.
    Screen seen = turn("a1c3e5h2 ");
    EXPECT_EQ(cell(seen, "A1"), "  x  ") << seen.dump();
    EXPECT_EQ(cell(seen, "B2"), "  o  ");
    EXPECT_EQ(cell(seen, "D4"), "  o  ");
    EXPECT_EQ(cell(seen, "C3"), "     ");
    EXPECT_EQ(cell(seen, "E5"), "     ");
    EXPECT_EQ(seen.text(5, 68, 11), " x   x   x ") << "red's panel: eleven off the board";
    EXPECT_EQ(seen.text(15, 68, 11), " o   o   o ") << "black's panel: nine off, as before the move";
    EXPECT_EQ(seen.text(17, 68, 11), " o   o   o ");
    // The two captures had raised black's count from nine to eleven, which fills two places in
    // this row. It must be blank again.
    EXPECT_EQ(seen.text(18, 68, 11), "           ");
}

TEST_F(TakeTurn, AThreePieceJumpIsEnteredSquareBySquareAndStoredAsOneEntry) {
    const int n = add_game("A1r B2b D4b F6b A7b", 'R');
    // Enter at the jump prompt ends the jumping and keeps the move, unlike Enter at one of the
    // first two squares, which gives the move up. A7 is there so that black still has a piece that
    // can move and the game goes on.
    Screen seen = turn("a1c3e5g7\ry");
    EXPECT_EQ(exit_code, -1) << seen.dump();
    const std::string& sent = fake.line_output;
    std::size_t asked = 0;
    for (std::size_t at = sent.find("Jump to   : "); at != std::string::npos; at = sent.find("Jump to   : ", at + 1))
        ++asked;
    EXPECT_EQ(asked, 3u) << "asked after every jump, also the last";
    const GameRecord game = stored<GameRecord>(n);
    const MoveEntry& entry = stored<MoveRecord>(game.first_move_record).move_entries[0];
    EXPECT_EQ(entry.start_square, square("A1"));
    EXPECT_EQ(entry.landing_squares[0], square("C3"));
    EXPECT_EQ(entry.landing_squares[1], square("E5"));
    EXPECT_EQ(entry.landing_squares[2], square("G7"));
    EXPECT_EQ(entry.landing_squares[3], 0);
    EXPECT_EQ(entry.capture_flag, 1);
    for (const char* taken : {"B2", "D4", "F6"}) EXPECT_EQ(game.board[square(taken)], k_empty) << taken;
    EXPECT_EQ(game.board[square("G7")], k_red_man);
    EXPECT_EQ(cell(seen, "G7"), "  x  ");
    EXPECT_EQ(cell(seen, "D4"), "     ");
    // Black began with four men, eight off the board. Three more make eleven: rows 15 to 17 are
    // full and row 18 has two.
    EXPECT_EQ(seen.text(17, 68, 11), " o   o   o ") << "black has eleven off the board now";
    EXPECT_EQ(seen.text(18, 68, 11), " o   o     ");
}

TEST_F(TakeTurn, AManCrownedByAJumpGoesStraightToTheConfirmation) {
    const int n = add_game("D6r E7b G7b A7b", 'R');
    // No Enter is needed between f8 and y, because crowning ends the move without asking for
    // another jump. The new king could otherwise take G7 by landing on H6.
    Screen seen = turn("d6f8y");
    EXPECT_EQ(exit_code, -1) << seen.dump();
    EXPECT_EQ(fake.line_output.find("Jump to"), std::string::npos);
    const GameRecord game = stored<GameRecord>(n);
    EXPECT_EQ(game.board[square("F8")], k_red_king);
    EXPECT_EQ(game.board[square("E7")], k_empty);
    EXPECT_EQ(game.board[square("G7")], k_black_man) << "the new king's jump is not taken";
    EXPECT_EQ(cell(seen, "F8"), "  X  ");
}

TEST_F(TakeTurn, NAfterACaptureAndACrowningRestoresSquaresPanelsAndTheGame) {
    const int n = add_game("D6r E7b G7b A7b", 'R');
    fake.line_output.clear();
    draw_board();
    const Screen drawn = seen();
    const GameRecord game = visit.current_game;
    const std::string before = data_file();
    // With the clock moved on, a time stamp altered by the abandoned move would show up when the
    // game is compared below.
    fake.advance(60000);
    run("d6f8n", [] { take_turn(); });
    EXPECT_EQ(exit_code, -1);
    Screen asked = seen_until("Is this move OK? (Y/N) ");
    EXPECT_EQ(cell(asked, "F8"), "  X  ");
    // Red has twelve checkers in all and a king uses two, so ten are off the board: nine in rows 5
    // to 7 and one here. Before the crowning there were eleven.
    EXPECT_EQ(asked.text(8, 68, 11), " x         ") << "the king counts two checkers";
    EXPECT_EQ(asked.text(18, 68, 11), " o         ") << "the captured man";
    Screen after = seen();
    for (const char* name : {"D6", "E7", "F8"}) EXPECT_EQ(cell(after, name), cell(drawn, name)) << name;
    EXPECT_EQ(panels(after), panels(drawn));
    EXPECT_EQ(std::memcmp(&visit.current_game, &game, sizeof game), 0) << "turn, time and move count as they were";
    EXPECT_EQ(visit.view[square("D6")], k_red_man);
    EXPECT_EQ(visit.view[square("F8")], k_empty);
    EXPECT_EQ(data_file(), before);
    EXPECT_EQ(stored<GameRecord>(n).move_count, 0);
}

TEST_F(TakeTurn, TheNinthMoveStartsASecondMoveRecord) {
    std::vector<MoveEntry> eight;
    // These entries only fill the first record to its limit of eight. They need not fit the
    // position, which has no piece on A3 or B4.
    for (int i = 0; i < 8; ++i) eight.push_back(testing::move_entry(i % 2 ? "A3-B4" : "B4-A3"));
    const int n = add_game("C3r F6b", 'R', eight);
    turn("c3d4y");
    const GameRecord game = stored<GameRecord>(n);
    EXPECT_EQ(game.move_count, 9);
    const MoveRecord first = stored<MoveRecord>(game.first_move_record);
    // The full record keeps its count, and the ninth move goes into a new one linked from it.
    EXPECT_EQ(first.entry_count, 8);
    ASSERT_NE(first.next_move_record, 0);
    const MoveRecord second = stored<MoveRecord>(first.next_move_record);
    EXPECT_EQ(second.record_type, type_move);
    EXPECT_EQ(second.entry_count, 1);
    EXPECT_EQ(second.next_move_record, 0);
    EXPECT_EQ(second.move_entries[0].start_square, square("C3"));
    EXPECT_EQ(second.move_entries[0].landing_squares[0], square("D4"));
}

TEST_F(TakeTurn, AMoveIsNeverWrittenIntoARecordOfAnotherType) {
    struct Case {
        const char* what;
        int stored_moves;
    };
    for (const Case c : {Case {"the first link names a player", 0}, Case {"a full record links to a player", 8}}) {
        const std::vector<MoveEntry> history(static_cast<std::size_t>(c.stored_moves), testing::move_entry("A1-B2"));
        const int n = add_game("C3r F6b", 'R', history);
        const int bert = player_record(k_black_player);
        if (c.stored_moves == 0) {
            // Only the game held in visit is changed here; the bad link is not written to the file
            // before the turn. In the other case the full move record itself is written back with
            // the link.
            visit.current_game.first_move_record = static_cast<std::int16_t>(bert);
        } else {
            MoveRecord full = stored<MoveRecord>(visit.current_game.first_move_record);
            full.next_move_record = static_cast<std::int16_t>(bert);
            visit_store().write(visit.current_game.first_move_record, full);
        }
        // Read after add_game(), so that only changes made by the turn can show up in the
        // comparison.
        const PlayerRecord before = stored<PlayerRecord>(bert);
        turn("c3d4y");
        const PlayerRecord after = stored<PlayerRecord>(bert);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what;
        const GameRecord game = stored<GameRecord>(n);
        // The bad link must have been replaced by one to a new move record. With no earlier moves
        // that is the game's first record, with eight it is the one after the full record.
        MoveRecord last = stored<MoveRecord>(game.first_move_record);
        if (c.stored_moves == 8) last = stored<MoveRecord>(last.next_move_record);
        EXPECT_EQ(last.record_type, type_move) << c.what;
        EXPECT_EQ(last.entry_count, 1) << c.what;
        EXPECT_EQ(last.move_entries[0].start_square, square("C3")) << c.what;
    }
}

TEST_F(TakeTurn, AMoveThatLeavesTheOpponentNoMoveWinsTheGame) {
    struct Case {
        const char* what;
        int mover;
        const char* pieces; // red's orientation
        const char* keys;   // the mover's own
        std::int16_t result;
        const char* line;
    };
    // In the second case black's man on A5 can only go towards B4, where the red man now stands,
    // and C3 behind it is occupied too, so he can neither step nor jump. Black still has a piece,
    // yet loses. The two captures need Enter to end the jumping before y; the plain step does not.
    const Case cases[] = {
        {"red takes the last black piece", k_red_player, "D4r E5b", "d4f6\ry", k_result_red_won, "Rita Red WON!"},
        {"red blocks black's last man", k_red_player, "A5b A3r C3r", "a3b4y", k_result_red_won, "Rita Red WON!"},
        {"black takes the last red piece", k_black_player, "E5b D4r", "d4f6\ry", k_result_black_won, "Bert Black WON!"},
    };
    for (const Case& c : cases) {
        // The case before may have ended with black as the caller, and the game is to be set up by
        // red each time.
        become(k_red_player);
        const int n = add_game(c.pieces, c.mover == k_red_player ? 'R' : 'B');
        const int rita = player_record(k_red_player), bert = player_record(k_black_player);
        become(c.mover);
        // Black types his own squares: his d4f6 is E5-C3 on red's board and takes the man on D4.
        load_view(visit.view, visit.current_game.board);
        turn(std::string(c.keys) + " ");
        EXPECT_EQ(seen_until("Spacebar to continue ").row(23), centred(c.line)) << c.what;
        const GameRecord game = stored<GameRecord>(n);
        EXPECT_EQ(game.result, c.result) << c.what;
        EXPECT_EQ(game.ended_time, static_cast<StoredTime>(fake.wall)) << c.what;
        EXPECT_EQ(game.move_count, 1) << c.what;
        const PlayerRecord winner = stored<PlayerRecord>(c.mover == k_red_player ? rita : bert);
        const PlayerRecord loser = stored<PlayerRecord>(c.mover == k_red_player ? bert : rita);
        EXPECT_EQ(winner.games_won, 1) << c.what;
        EXPECT_EQ(winner.games_lost, 0) << c.what;
        EXPECT_EQ(loser.games_lost, 1) << c.what;
        EXPECT_EQ(loser.games_won, 0) << c.what;
        EXPECT_EQ(winner.slots[0], 0) << c.what << ": the winner's slot is freed";
        EXPECT_EQ(loser.slots[0], n) << c.what << ": the loser's waits for his next visit";
        // Both players start the next case afresh.
        for (int record : {rita, bert}) {
            PlayerRecord player = stored<PlayerRecord>(record);
            player.games_won = player.games_lost = 0;
            // Without clearing the counts a second win for red would read 2, and a loser's slot
            // still holding the earlier game would keep the next one out of slot 0.
            for (std::uint16_t& slot : player.slots) slot = 0;
            visit_store().write(record, player);
        }
    }
}

} // namespace
} // namespace quorvel
