// The end of a game: resigning, a draw offered and answered across the two
// players' visits, the statistics of both, and the log-on report of a game
// the opponent ended with its last move replayed and the result line.
#include <gtest/gtest.h>

#include "checkers/board_display.h"
#include "checkers/game_end.h"
#include "checkers/game_fixture.h"
#include "checkers/game_lists.h"
#include "checkers/view.h"
#include "game/game_end_actions.h"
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

// The tests end one stored game by resignation, by agreement or by a given result, and follow what
// that does to the game record, both player records and the screen. A single visit plays both
// users: after one has acted, the caller is switched and reads from the data file what the other
// left there. A finished game leaves the slots of the player who ended it at once, but stays in
// the opponent's until the log-on report has shown it; only then is it closed. Expected values are
// read back from the file, not from memory.
const std::vector<std::string> k_six_moves = {"B6-A5", "C3-D4", "F6-G5", "D4-C5", "D6-B4", "A3-C5"};

class GameEnd : public testing::GamePlay {
protected:
    void SetUp() override {
        GamePlay::SetUp();
        // After six moves black is to move. The last two are captures: D6-B4 takes the red man on
        // C5, then A3-C5 takes the black man on B4.
        game = add_played_game(k_six_moves);
        rita = player_record(k_red_player);
        bert = player_record(k_black_player);
    }
    // The caller enters the game: its record read afresh, the view loaded.
    void enter_as(int user_number) {
        // The caller is switched first, because load_view() turns the board for whoever is
        // calling. The game is read again since the other player's step may have changed it in the
        // file.
        become(user_number);
        visit_store().read(game, visit.current_game);
        load_view(visit.view, visit.current_game.board);
    }
    // These are record numbers in the data file, as stored() wants them, not the user numbers 7
    // and 9.
    int game = 0, rita = 0, bert = 0;
};

TEST_F(GameEnd, ResigningIsALossForTheCallerAndAWinForTheOpponent) {
    fake.advance(3000);
    run("y", [] { resign(); });
    EXPECT_NE(fake.line_output.find("Do you want to resign and take a loss for this game? (Y/N) "), std::string::npos);
    const GameRecord ended = stored<GameRecord>(game);
    EXPECT_EQ(ended.result, k_result_red_resigned);
    EXPECT_EQ(ended.ended_time, static_cast<StoredTime>(fake.wall));
    EXPECT_EQ(ended.stamp_time, static_cast<StoredTime>(fake.wall));
    EXPECT_EQ(ended.closed, 0) << "until Bert has seen it";
    EXPECT_EQ(stored<PlayerRecord>(rita).games_lost, 1);
    EXPECT_EQ(stored<PlayerRecord>(rita).slots[0], 0);
    EXPECT_EQ(stored<PlayerRecord>(bert).games_won, 1);
    // Bert's slot still names the game, since the report at his log-on looks for finished games
    // there.
    EXPECT_EQ(stored<PlayerRecord>(bert).slots[0], game);
    // The copy in memory has to carry the loss too: a later write of the caller's record would
    // otherwise put the old count back in the file.
    EXPECT_EQ(visit.caller_record.games_lost, 1);
    // find_row() gives 0 when the text is on no row, so 0 means absent here and in the checks
    // below.
    EXPECT_EQ(seen().find_row("RESIGNED"), 0) << "the one who resigns is not shown the result";
    const std::string log = dir.read("quorvel.log");
    EXPECT_NE(log.find("): resignation\n"), std::string::npos) << log;
    EXPECT_NE(log.find("): game end: red resigned, black won after"), std::string::npos) << log;
}

TEST_F(GameEnd, AnyAnswerButYToTheResignQuestionKeepsTheGame) {
    for (const char* key : {"n", "q", "x"}) {
        // Comparing the whole file shows that nothing was written, whichever record it might have
        // been.
        const std::string before = data_file();
        run(key, [] { resign(); });
        EXPECT_EQ(data_file(), before) << key;
        EXPECT_EQ(visit.current_game.result, 0) << key;
    }
}

TEST_F(GameEnd, ADrawRefusedIsToldToTheOffererOnceAndForgotten) {
    // The y makes the offer and the blank passes the message that follows. The draw state then
    // runs from red's offer to black's refusal, and back to no offer once Rita has been told.
    run("y ", [] { offer_draw(); });
    EXPECT_NE(seen_until("Spacebar to continue ").find_row("Your draw request will be given to your opponent"), 0);
    EXPECT_EQ(stored<GameRecord>(game).draw_state, k_red_offers_draw);

    enter_as(k_black_player);
    fake.line_output.clear();
    // Starts as true, so that the false expected below must come from the call.
    bool agreed = true;
    run("n", [&] { agreed = answer_draw_offer(); });
    EXPECT_FALSE(agreed);
    Screen asked = seen();
    EXPECT_NE(fake.line_output.find("Your opponent would like to declare a draw"), std::string::npos);
    EXPECT_NE(fake.line_output.find("Will you agree to the draw? (Y/N) "), std::string::npos);
    EXPECT_EQ(asked.row(23), "") << "the prompt rows are cleared after the answer";
    EXPECT_EQ(stored<GameRecord>(game).draw_state, k_black_refused_draw);
    EXPECT_EQ(stored<GameRecord>(game).result, 0);

    enter_as(k_red_player);
    fake.line_output.clear();
    run(" ", [&] { agreed = answer_draw_offer(); });
    EXPECT_FALSE(agreed);
    EXPECT_NE(seen_until("Spacebar to continue ").find_row("Your opponent would not agree to a draw!"), 0);
    EXPECT_EQ(stored<GameRecord>(game).draw_state, k_no_draw_offer);

    fake.line_output.clear();
    // No key is typed, because with the state cleared there is no question or message left to wait
    // at.
    run("", [&] { agreed = answer_draw_offer(); });
    EXPECT_EQ(fake.line_output, "") << "told once: nothing at all is left to do";
}

TEST_F(GameEnd, ADrawAgreedCountsForBothAndTheOffererSeesDrawAtTheNextLogOn) {
    enter_as(k_black_player);
    run("y ", [] { offer_draw(); });
    EXPECT_EQ(stored<GameRecord>(game).draw_state, k_black_offers_draw);

    fake.line_output.clear();
    bool agreed = false;
    run("", [&] { agreed = answer_draw_offer(); });
    EXPECT_FALSE(agreed);
    EXPECT_EQ(fake.line_output.find("draw"), std::string::npos) << "his own offer still pending shows nothing";

    enter_as(k_red_player);
    run("y", [&] { agreed = answer_draw_offer(); });
    EXPECT_TRUE(agreed);
    const GameRecord drawn = stored<GameRecord>(game);
    EXPECT_EQ(drawn.result, k_result_drawn);
    EXPECT_EQ(drawn.draw_state, k_no_draw_offer);
    EXPECT_EQ(stored<PlayerRecord>(rita).games_drawn, 1);
    EXPECT_EQ(stored<PlayerRecord>(bert).games_drawn, 1);
    // Rita agreed and so knows the result; her slot is free at once, while Bert's is freed by the
    // report further down.
    EXPECT_EQ(stored<PlayerRecord>(rita).slots[0], 0);
    EXPECT_EQ(fake.line_output.find("DRAW!"), std::string::npos) << "not shown to the one who agreed";
    const std::string log = dir.read("quorvel.log");
    for (const char* event : {"): draw offered\n", "): draw accepted\n", "): game end: drawn by agreement"})
        EXPECT_NE(log.find(event), std::string::npos) << event << "\n" << log;

    // become() is enough here: the report finds the game through Bert's slots and loads it by
    // itself.
    become(k_black_player);
    fake.line_output.clear();
    run(" ", [] { report_finished_games(); });
    Screen at_result = seen_until("Spacebar to continue ");
    EXPECT_NE(at_result.find_row("DRAW!"), 0) << at_result.dump();
    EXPECT_EQ(stored<PlayerRecord>(bert).slots[0], 0);
    EXPECT_EQ(stored<GameRecord>(game).closed, 1);
}

TEST_F(GameEnd, NToTheDrawQuestionWithdrawsAnOfferAndQLeavesIt) {
    run("y ", [] { offer_draw(); });
    // Q shows no message, so no blank follows it, unlike the y and n answers.
    run("q", [] { offer_draw(); });
    EXPECT_EQ(stored<GameRecord>(game).draw_state, k_red_offers_draw);
    fake.line_output.clear();
    run("n ", [] { offer_draw(); });
    EXPECT_NE(seen_until("Spacebar to continue ").find_row("A draw request will NOT be given to your opponent"), 0);
    EXPECT_EQ(stored<GameRecord>(game).draw_state, k_no_draw_offer);
}

TEST_F(GameEnd, AGameTheOpponentEndedIsReplayedWithItsResultAndLeavesTheSlots) {
    struct Case {
        std::int16_t result;
        const char* line;
    };
    const Case cases[] = {{k_result_red_won, "Rita Red WON!"}, {k_result_red_resigned, "Rita Red RESIGNED!"}};
    for (const Case& c : cases) {
        // The round before left Bert as the caller, and end_game() below needs Rita's record as
        // the caller's.
        become(k_red_player);
        const int running = add_played_game(k_six_moves);
        // Added last, because storing a game makes it the current one, and the current game is the
        // one ended below. The running game shows that the report leaves others alone.
        const int ended = add_played_game(k_six_moves);
        game::end_game(visit_store(), visit.current_game, visit.caller_record, c.result);

        become(k_black_player);
        fake.line_output.clear();
        run(" ", [] { report_finished_games(); });
        Screen at_result = seen_until("Spacebar to continue ");
        // The line is centred: "Rita Red WON!" has 13 characters, so it begins at index (80 - 13)
        // / 2 - 1 = 32, counted from 0.
        EXPECT_EQ(at_result.row(23).find(c.line), (80 - std::strlen(c.line)) / 2 - 1) << at_result.dump();
        // For Bert the board is turned by half: C5, where red's last move landed, is F4 to him,
        // and B4, where his man was taken, is G5.
        EXPECT_EQ(at_result.text(cell_row(square("F4")), cell_column(square("F4")), 5), "  x  ")
            << "Bert sees the board from his side, the last move made";
        EXPECT_EQ(at_result.text(cell_row(square("G5")), cell_column(square("G5")), 5), "     ");
        EXPECT_EQ(seen().row(23), "") << "the screen is cleared at the end";
        const PlayerRecord bert_now = stored<PlayerRecord>(bert);
        // All slots are searched rather than one fixed place, because the games of SetUp and of
        // earlier rounds share them.
        for (std::uint16_t slot : bert_now.slots) EXPECT_NE(slot, ended);
        EXPECT_NE(std::find(std::begin(bert_now.slots), std::end(bert_now.slots), running), std::end(bert_now.slots));
        EXPECT_EQ(stored<GameRecord>(ended).closed, 1);
        EXPECT_EQ(stored<GameRecord>(running).closed, 0);
    }
}

TEST_F(GameEnd, APlayerWhoseRecordIsGoneHasAnEmptyNameInTheResultLine) {
    game::end_game(visit_store(), visit.current_game, visit.caller_record, k_result_red_won);
    // Read only after end_game(), which has updated this record; an older copy would write her win
    // away again.
    PlayerRecord gone = stored<PlayerRecord>(rita);
    gone.user_number = 55; // Rita's record now belongs to nobody in the game
    visit_store().write(rita, gone);
    become(k_black_player);
    run(" ", [] { report_finished_games(); });
    EXPECT_NE(seen_until("Spacebar to continue ").find_row(" WON!"), 0);
}

TEST_F(GameEnd, AResultAgainstADeletedOpponentUpdatesTheCallerAndTheGame) {
    PlayerRecord gone = stored<PlayerRecord>(bert);
    // The record stays where it was, but user 9 can no longer be found. The result must not be
    // counted on it merely because it is still there.
    gone.user_number = 55;
    visit_store().write(bert, gone);
    visit_store().read(game, visit.current_game);
    run("", [] { game::end_game(visit_store(), visit.current_game, visit.caller_record, k_result_red_won); });
    // -1 says that the step returned by itself instead of ending the program.
    EXPECT_EQ(exit_code, -1);
    EXPECT_EQ(stored<GameRecord>(game).result, k_result_red_won);
    EXPECT_EQ(stored<PlayerRecord>(rita).games_won, 1);
    EXPECT_EQ(stored<PlayerRecord>(bert).games_lost, 0);
}

// A slot that names a record of another kind ends the log-on through the
// error log before anything is written: the record and the slot stay.
TEST_F(GameEnd, ASlotNamingAnotherKindOfRecordEndsTheLogOnBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        void (*step)();
    };
    NoteRecord good_luck = testing::make_note(game, 0, "good luck bob");
    const int note = visit_store().add(good_luck);
    for (const Case c : {Case {"finished games", report_finished_games}, Case {"turns", take_turns_now}}) {
        // One record of each of two wrong kinds: a note and a player.
        for (const int n : {note, bert}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(n));
            // The bad slot goes into memory and into the file, so the step meets it whichever of
            // the two it reads.
            visit.caller_record.slots[0] = static_cast<std::uint16_t>(n);
            write_caller();
            // Taken after the bad slot is written, so that the slot is part of what must stay
            // unchanged.
            const std::string before = data_file();
            fake.console_output.clear();
            run(" ", c.step);
            ASSERT_EQ(exit_code, 1);
            EXPECT_NE(fake.console_output.find("QUORVEL: Incorrect record type, game expected, aborting . . ."),
                      std::string::npos)
                << fake.console_output;
            EXPECT_EQ(data_file(), before);
            EXPECT_EQ(std::string(stored<NoteRecord>(note).text), "good luck bob");
            EXPECT_TRUE(dir.exists("quorvel.er1"));
            // The next round writes the caller's record again and needs the store open for that.
            door::open_visit_store(); // the end of the program closed it
        }
    }
}

} // namespace
} // namespace quorvel
