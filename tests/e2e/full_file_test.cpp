// A data file with every record number but the last in use, made through the
// program's own code, as a board's file is after years: the built program
// opens it, lists its players, plays a move into its last free record
// number, and the log-on notices read it.
#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "support/big_file.h"
#include "support/line_visit.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(FullFile, OpensListsAndPlays) {
    TempDir dir;
    FakePlatform fake;
    const BigFile file = make_big_file(fake, dir, k_highest_record);
    ASSERT_EQ(dir.read("QUORVEL.DAT").size(), static_cast<std::size_t>(k_highest_record) * k_record_size);
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    const int game = k_highest_record - 1; // added last

    LineVisit visit(dir, file.waiting, big_file_player(file.waiting).c_str());
    visit.answer("T  Take your turn(s) now", "");
    visit.answer("Your Selection ?", "t");
    visit.wait_for("(Q)uit ");
    const Screen board = visit.screen();
    EXPECT_NE(board.row(2).find(big_file_player(file.last)), std::string::npos) << board.dump();
    EXPECT_NE(board.row(22).find(big_file_player(file.waiting)), std::string::npos) << board.dump();
    visit.answer("", "m");
    visit.answer("Move from : ", "a3b4"); // black's H6-G5, seen from black's side
    visit.answer("Is this move OK? (Y/N) ", "y");
    visit.answer("(Q)uit ", "q");
    visit.answer("Your Selection ?", "p");
    visit.answer("Your Selection ?", "a");
    visit.wait_for("Q to quit");
    const Screen players = visit.screen();
    EXPECT_NE(players.row(7).find("Player 1 "), std::string::npos) << players.dump();
    EXPECT_NE(players.row(20).find("Player 14 "), std::string::npos) << players.dump();
    visit.answer("", "q");
    visit.answer("Your Selection ?", "q");
    visit.answer("Your Selection ?", "q");
    EXPECT_EQ(visit.end(), 0);

    const std::string bytes = dir.read("QUORVEL.DAT");
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(k_highest_record + 1) * k_record_size)
        << "the move took the last record number";
    const GameRecord played = record_at<GameRecord>(bytes, game);
    EXPECT_EQ(played.move_count, 1);
    EXPECT_EQ(played.to_move, 'R');
    EXPECT_EQ(played.first_move_record, k_highest_record);
    EXPECT_EQ(record_at<MoveRecord>(bytes, k_highest_record).entry_count, 1);

    // Red, the last player on the list, is told at his next log-on.
    Caller red;
    red.user_number = file.last;
    red.name = big_file_player(file.last);
    dir.write("chain.txt", chain_text(red));
    Pty console;
    ProgramProcess notices(dir.file("quorvel"), {"-M", dir.file("chain.txt")}, console);
    EXPECT_EQ(notices.wait(), 0);
    EXPECT_NE(console.drain().find("It is your move in checkers"), std::string::npos) << console.received();
}

} // namespace
} // namespace quorvel
