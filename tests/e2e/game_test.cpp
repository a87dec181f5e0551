// A game played to its end through the built program, one visit per move,
// each caller on a pty line as COM1: the data file holds a game four moves
// from the end, black and red take their turns at log-on, red takes black's
// last piece; then the statistics, the finished game in "Scan all games",
// and the loser's next log-on replaying the last move with the result.
#include <gtest/gtest.h>

#include <filesystem>

#include "checkers/board_display.h"
#include "checkers/move_list.h"
#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/rules.h"
#include "support/door_setup.h"
#include "support/line_visit.h"
#include "support/pty_process.h"
#include "tools/pdn_reader.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_rita = 7; // red
constexpr int k_bert = 9; // black

// The first sixteen moves of the short game.
const std::vector<std::string> k_first_moves(k_short_game.begin(), k_short_game.begin() + k_short_game_sixteen);

class GameToTheEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        FileBuilder file;
        for (auto [number, name] : {std::pair {k_rita, "Rita Red"}, std::pair {k_bert, "Bert Black"}}) {
            PlayerRecord player = make_player(number, name);
            player.blink_delay = 0;
            player.slots[0] = 5; // the game, added last
            player.games_won = 2;
            player.games_lost = 3;
            player_record[number] = file.add(player);
        }
        GameRecord game = make_game(1);
        game.red_number = k_rita;
        game.black_number = k_bert;
        game.started_time = 1766000000;
        checkers::set_start_position(game.board);
        for (std::size_t first = 0; first < k_first_moves.size(); first += k_moves_per_record) {
            MoveRecord moves {};
            moves.record_type = type_move;
            for (std::size_t i = first; i < first + k_moves_per_record; ++i) {
                moves.move_entries[moves.entry_count++] = move_entry(k_first_moves[i]);
                play(game.board, moves.move_entries[moves.entry_count - 1]);
            }
            const int n = file.add(moves);
            if (first == 0)
                game.first_move_record = static_cast<std::int16_t>(n);
            else
                file.at<MoveRecord>(n - 1).next_move_record = static_cast<std::int16_t>(n);
        }
        game.move_count = static_cast<std::int16_t>(k_first_moves.size());
        game.to_move = 'B';
        EXPECT_EQ(file.add(game), 5);
        dir.write("QUORVEL.DAT", file.bytes());
        expect_file_sound(dir);
    }

    // A visit in which the caller takes his turn at log-on with the keys of
    // the move, then quits to the board.
    void take_turn(int user_number, const char* name, const std::string& move) {
        LineVisit visit(dir, user_number, name);
        visit.answer("T  Take your turn(s) now", "");
        visit.answer("Your Selection ?", "t");
        visit.answer("(Q)uit ", "m");
        visit.answer("Move from : ", move);
        visit.answer("Is this move OK? (Y/N) ", "y");
        visit.answer("(Q)uit ", "q");
        visit.answer("Q  Quit to BBS", "");
        visit.answer("Your Selection ?", "q");
        EXPECT_EQ(visit.end(), 0) << name;
        expect_file_sound(dir);
    }

    PlayerRecord player(int user_number) {
        return record_at<PlayerRecord>(dir.read("QUORVEL.DAT"), player_record[user_number]);
    }
    GameRecord game() { return record_at<GameRecord>(dir.read("QUORVEL.DAT"), 5); }

    TempDir dir;
    std::map<int, int> player_record;
};

TEST_F(GameToTheEnd, RedTakesBlacksLastPieceAndBlackIsShownTheEndAtHisNextLogOn) {
    // Bert sees the board turned: red's B8-C7 is his G1-F2.
    take_turn(k_bert, "Bert Black", "g1f2");
    EXPECT_EQ(game().move_count, 17);
    EXPECT_EQ(game().to_move, 'R');
    take_turn(k_rita, "Rita Red", "d8b6\r"); // a king's capture, then Enter at "Jump to"
    take_turn(k_bert, "Bert Black", "h2f4\r");
    EXPECT_EQ(game().move_count, 19);
    {
        LineVisit visit(dir, k_rita, "Rita Red");
        visit.answer("Your Selection ?", "t");
        visit.answer("(Q)uit ", "m");
        visit.answer("Move from : ", "d6b4\r");
        visit.answer("Is this move OK? (Y/N) ", "y");
        visit.wait_for("Rita Red WON!");
        visit.answer("Spacebar to continue", " ");
        visit.answer("(N)otes  (Q)uit ", "q");
        visit.answer("Your Selection ?", "q");
        EXPECT_EQ(visit.end(), 0);
    }
    expect_file_sound(dir);
    const GameRecord ended = game();
    EXPECT_EQ(ended.result, game::k_result_red_won);
    EXPECT_EQ(ended.move_count, 20);
    EXPECT_EQ(ended.closed, 0);
    EXPECT_EQ(player(k_rita).games_won, 3);
    EXPECT_EQ(player(k_rita).games_lost, 3);
    EXPECT_EQ(player(k_rita).slots[0], 0);
    EXPECT_EQ(player(k_bert).games_won, 2);
    EXPECT_EQ(player(k_bert).games_lost, 4);
    EXPECT_EQ(player(k_bert).slots[0], 5) << "until Bert has seen the end";

    LineVisit visit(dir, k_bert, "Bert Black");
    visit.wait_for("Spacebar to continue");
    Screen at_result = visit.screen();
    EXPECT_EQ(at_result.row(23), std::string(32, ' ') + "Rita Red WON!") << at_result.dump();
    // The last move, D6 over C5 to B4, as Bert sees it: E3 over F4 to G5.
    EXPECT_EQ(at_result.text(checkers::cell_row(square("G5")), checkers::cell_column(square("G5")), 5), "  X  ");
    EXPECT_EQ(at_result.text(checkers::cell_row(square("F4")), checkers::cell_column(square("F4")), 5), "     ");
    EXPECT_EQ(at_result.text(checkers::cell_row(square("E3")), checkers::cell_column(square("E3")), 5), "     ");
    visit.answer("", " ");
    visit.answer("Your Selection ?", "g");
    visit.answer("A  Scan all games", "");
    visit.answer("Your Selection ?", "a");
    visit.wait_for("Spacebar to continue");
    Screen table = visit.screen();
    EXPECT_EQ(table.row(7), "│    1                    Bert Black vs. Rita Red                       Done │")
        << table.dump();
    visit.answer("", " ");
    visit.answer("Your Selection ?", "q");
    visit.answer("Your Selection ?", "q");
    EXPECT_EQ(visit.end(), 0);
    expect_file_sound(dir);
    EXPECT_EQ(game().closed, 1);
    for (std::uint16_t slot : player(k_bert).slots) EXPECT_EQ(slot, 0);

    // The game as PDN, replayed with the door's rules from the start.
    std::string pdn;
    ASSERT_EQ(run_sysop_command(dir, "export --finished --site \"Rita's \\\"Board\\\"\"", pdn), 0) << pdn;
    const std::vector<ReadGame> exported = read_pdn(pdn);
    ASSERT_EQ(exported.size(), 1u) << pdn;
    const ReadGame& read = exported[0];
    EXPECT_EQ(read.tags.at("GameType"), "21");
    EXPECT_EQ(read.tags.at("White"), "Rita Red");
    EXPECT_EQ(read.tags.at("Black"), "Bert Black");
    EXPECT_EQ(read.tags.at("Site"), "Rita's \"Board\"");
    EXPECT_EQ(read.tags.at("Result"), "1-0");
    EXPECT_EQ(read.result, "1-0");
    EXPECT_TRUE(read.unread.empty()) << pdn;
    ASSERT_EQ(read.moves.size(), 20u) << pdn;
    checkers::Board replayed;
    EXPECT_EQ(game::play_from_start(read.moves, replayed), 20u) << pdn;
    EXPECT_EQ(std::memcmp(replayed, game().board, sizeof replayed), 0) << pdn;

    // What the activity log says of the five visits.
    const std::string log = dir.read("quorvel.log");
    for (const char* line : {"user 9 \"Bert Black\" visit start\n",
                             "user 9 \"Bert Black\" game 1 (record 5): move 17: 1-6\n",
                             "user 7 \"Rita Red\" game 1 (record 5): move 20: 10x17\n",
                             "user 7 \"Rita Red\" game 1 (record 5): game end: red won, black has no move left after 20 moves\n",
                             "user 9 \"Bert Black\" visit end, exit code 0\n"})
        EXPECT_TRUE(contains(log, line)) << line << "\n" << log;
    std::string tail;
    ASSERT_EQ(run_sysop_command(dir, "log --tail 2", tail), 0) << tail;
    EXPECT_EQ(tail, log.substr(log.rfind('\n', log.rfind('\n', log.size() - 2) - 1) + 1)) << tail;
    EXPECT_TRUE(contains(tail, "visit end, exit code 0\n")) << tail;
}

} // namespace
} // namespace quorvel
