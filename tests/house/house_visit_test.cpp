// Callers' visits against the house player, in process on the fake
// platform: a challenge answered at once, a move answered in the same
// visit, a draw offer, a whole game to its end, and a note refused. The
// caller's moves are chosen between visits by a plain rule from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/rules.h"
#include "house/house_player.h"
#include "house/reply.h"
#include "session/visit.h"
#include "support/door_setup.h"
#include "support/screen.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_caller = 2;
const char* const k_caller_name = "Alice Able";

class HouseVisit : public ::testing::Test {
protected:
    void SetUp() override {
        FileBuilder file;
        file.add(make_player(k_caller, k_caller_name));
        PlayerRecord house = make_player(house::k_house_user_number, "The House");
        house::set_level(house, 1);
        file.add(house);
        dir.write("QUORVEL.DAT", file.bytes());
        house::fix_limits({.depth = 2, .nodes = 0});
    }
    void TearDown() override { house::fix_limits({}); }

    // One visit of the caller typing the keys; its exit code.
    int visit_with(const std::string& keys, int security = 10) {
        fake = FakePlatform {};
        fake.type_locally(keys);
        return run_visit(fake, dir, Caller {.user_number = k_caller, .name = k_caller_name, .security = security});
    }

    std::string file() const { return dir.read("QUORVEL.DAT"); }
    PlayerRecord player(int n) const { return record_at<PlayerRecord>(file(), n); }
    // The first game of the game list, or one of record 0 when there is none.
    GameRecord game() const {
        const int n = record_at<HeaderRecord>(file(), 0).list_head[type_game];
        return n == 0 ? GameRecord {} : record_at<GameRecord>(file(), n);
    }
    Screen screen() const {
        Screen shown;
        shown.feed(fake.console_output);
        return shown;
    }
    bool seen(const std::string& text) const { return fake.console_output.find(text) != std::string::npos; }

    void expect_sound() {
        std::string report;
        EXPECT_EQ(run_sysop_command(dir, "check", report), 0) << report;
    }

    TempDir dir;
    FakePlatform fake;
};

// A square as the caller types it: letter and digit in his own view.
std::string typed(int stored_square, bool caller_black) {
    const int view = caller_black ? checkers::k_squares - 1 - stored_square : stored_square;
    return {checkers::file_letter(view), checkers::rank_digit(view)};
}

// The caller's move by a plain rule: the first jump of the first piece that
// has one (a capture may stop after it), else the first step, the squares
// searched in the caller's view from the top left. "" when there is none.
std::string callers_move(const GameRecord& game, bool caller_black) {
    using namespace checkers;
    const std::uint8_t colour = caller_black ? COLOUR_BLACK : COLOUR_RED;
    Board view;
    orient_for(view, game.board, colour);
    const auto stored = [&](int square) { return caller_black ? k_squares - 1 - square : square; };
    for (bool jumps : {true, false}) {
        for (int from = 0; from < k_squares; ++from) {
            if (colour_of(view[from]) != colour) continue;
            for (const int* offset = kind_of(view[from]) == KIND_KING ? k_king_moves : k_man_moves; *offset; ++offset) {
                const StepRuling ruling = judge_step(view, from, from + *offset, 0);
                if (ruling != (jumps ? StepRuling::jump : StepRuling::step)) continue;
                // After a jump the dialogue asks for the next; Enter ends the move.
                return typed(stored(from), caller_black) + typed(stored(from + *offset), caller_black) +
                       (jumps ? "\r" : "");
            }
        }
    }
    return "";
}

TEST_F(HouseVisit, AChallengeIsAcceptedAndAMoveAnsweredInTheSameVisit) {
    // Red for the caller: the house has black and its first move is made.
    // The caller's step A3-B4 is free whatever black's first move was.
    EXPECT_EQ(visit_with("cchouse\ryr m" "a3b4y"), 100) << "left idle in the game";
    EXPECT_TRUE(seen("The House")) << fake.console_output;
    EXPECT_TRUE(seen("accepted your challenge on"));
    EXPECT_TRUE(seen("The House is thinking ..."));
    const Screen shown = screen();
    EXPECT_GT(shown.find_row("(M)ove"), 0) << "the caller's turn again\n" << shown.dump();

    const GameRecord g = game();
    EXPECT_EQ(g.black_number, house::k_house_user_number);
    EXPECT_EQ(g.red_number, k_caller);
    EXPECT_EQ(g.move_count, 3);
    EXPECT_EQ(g.to_move, game::k_red_to_move);
    EXPECT_EQ(g.result, game::k_result_running);
    EXPECT_EQ(record_at<HeaderRecord>(file(), 0).list_head[type_challenge], 0) << "the answer was taken";
    EXPECT_EQ(player(1).slots[0], g.record_number);
    EXPECT_EQ(player(2).slots[0], g.record_number);
    expect_sound();
    const std::string log = dir.read("quorvel.log");
    EXPECT_NE(log.find("user -1 \"The House\" challenge accepted from user 2 \"Alice Able\""), std::string::npos)
        << log;
    EXPECT_NE(log.find("user -1 \"The House\" game 1 (record 4): move 3: "), std::string::npos) << log;
}

TEST_F(HouseVisit, AChallengerWhoPlaysBlackMovesFirst) {
    EXPECT_EQ(visit_with("cchouse\ryb "), 100);
    const GameRecord g = game();
    EXPECT_EQ(g.black_number, k_caller);
    EXPECT_EQ(g.move_count, 0);
    EXPECT_GT(screen().find_row("(M)ove"), 0) << screen().dump();
    expect_sound();
}

TEST_F(HouseVisit, AWholeGameEndsAndBothSlotsAreFreed) {
    ASSERT_EQ(visit_with("cchouse\ryb qqq"), 0) << fake.console_output;
    int visits = 0;
    for (GameRecord g = game(); g.result == game::k_result_running && visits < 300; g = game(), ++visits) {
        // A draw offer of the house's is agreed to as the game is entered.
        const bool offered = g.draw_state == game::k_red_offers_draw;
        const std::string move = callers_move(g, true);
        ASSERT_FALSE(move.empty()) << "a running game where the caller cannot move";
        visit_with(std::string("t") + (offered ? "y" : "m" + move + "y") + "qqqq");
    }
    const GameRecord g = game();
    EXPECT_NE(g.result, game::k_result_running) << "still open after " << visits << " visits";
    EXPECT_EQ(g.closed, 1) << "both players have seen the end";
    for (int n : {1, 2}) {
        const PlayerRecord p = player(n);
        EXPECT_EQ(std::count(std::begin(p.slots), std::end(p.slots), g.record_number), 0) << n;
    }
    EXPECT_EQ(player(1).games_won + player(1).games_lost + player(1).games_drawn, 1);
    EXPECT_EQ(player(2).games_won + player(2).games_lost + player(2).games_drawn, 1);
    expect_sound();
}

TEST_F(HouseVisit, ADrawOfferIsAnsweredAtOnce) {
    ASSERT_EQ(visit_with("cchouse\ryb m" "c3d4y" "qqq"), 0);
    ASSERT_EQ(game().move_count, 2);
    // (D)raw, then Y; the house finds the position level and agrees.
    EXPECT_EQ(visit_with("tdy  qq"), 0) << fake.console_output;
    EXPECT_TRUE(seen("Your draw request will be given to your opponent"));
    EXPECT_TRUE(seen("DRAW!"));
    const GameRecord g = game();
    EXPECT_EQ(g.result, game::k_result_drawn);
    EXPECT_EQ(g.closed, 1);
    EXPECT_EQ(player(1).games_drawn, 1);
    EXPECT_EQ(player(2).games_drawn, 1);
    expect_sound();
}

TEST_F(HouseVisit, ANoteToTheHouseIsRefused) {
    ASSERT_EQ(visit_with("cchouse\ryb ns"), 100);
    EXPECT_TRUE(seen("The house player reads no notes")) << fake.console_output;
    EXPECT_EQ(game().note_chains[game::k_messages_from_black], 0);
}

TEST_F(HouseVisit, TheSysopCannotDeleteIt) {
    EXPECT_EQ(visit_with("sdhouse\ry qq", 255), 0);
    EXPECT_TRUE(seen("\"quorvel house remove\"")) << fake.console_output;
    EXPECT_EQ(player(2).user_number, house::k_house_user_number) << "still there";
}

TEST_F(HouseVisit, TheListShowsTheHousesLevel) {
    EXPECT_EQ(visit_with("pa"), 100);
    EXPECT_GT(screen().find_row("The House (level 1)"), 0) << screen().dump();
}

} // namespace
} // namespace quorvel
