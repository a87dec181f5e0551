// PDN of games read from a data file: the tags with their escapes, the move
// text with move numbers, the result of each ending, and a history that
// breaks.
#include <gtest/gtest.h>

#include "checkers/move_list.h"
#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "tools/pdn.h"
#include "tools/sample_file.h"

namespace quorvel {
namespace {

using namespace testing;

// The constructor adds the players as records 1 and 2, the move records from 3 on, and the game
// last. Tests that damage the file address records by these numbers, so the order of the add calls
// matters.
struct PdnFile {
    FileBuilder file;
    int game = 0;

    // Players 1 (red) and 2 (black), and a game of the moves between them.
    PdnFile(const char* red_name, const char* black_name, const std::vector<std::string>& moves, int result) {
        file.add(make_player(1, red_name));
        file.add(make_player(2, black_name));
        GameRecord g = make_game(1);
        g.result = static_cast<std::int16_t>(result);
        g.started_time = 1766491200; // 2025-12-23 12:00 UTC
        // The board stays at the start position, since the moves are only stored here and not
        // played on it.
        checkers::set_start_position(g.board);
        MoveRecord block {};
        block.record_type = type_move;
        for (const std::string& move : moves) {
            // A full record is added only when a further move arrives, and the rest after the
            // loop. Eight moves therefore give one record and no empty second one, while ten give
            // a record of eight and one of two.
            if (block.entry_count == k_moves_per_record) {
                const int n = file.add(block);
                if (g.first_move_record == 0) g.first_move_record = static_cast<std::int16_t>(n);
                else file.at<MoveRecord>(n - 1).next_move_record = static_cast<std::int16_t>(n);
                block = MoveRecord {};
                block.record_type = type_move;
            }
            block.move_entries[block.entry_count++] = move_entry(move);
            ++g.move_count;
        }
        if (block.entry_count > 0) {
            const int n = file.add(block);
            if (g.first_move_record == 0) g.first_move_record = static_cast<std::int16_t>(n);
            else file.at<MoveRecord>(n - 1).next_move_record = static_cast<std::int16_t>(n);
        }
        // The game goes in last because its first_move_record and move_count are known only once
        // the moves are stored.
        game = file.add(g);
    }

    std::string pdn(const std::string& site = "The Dark Side BBS") const {
        // The image and the names are built from the file's bytes on each call, so a test can
        // change a record between two calls and see the effect in the second.
        tools::DataImage image {file.bytes()};
        return tools::pdn_game(image, tools::PlayerNames(image), game, site);
    }
};

TEST(Pdn, TagsNameTheSidesAndTheMovesAreNumberedInPairsBlackFirst) {
    // The date tag comes from started_time, so the time zone is pinned to keep the day the same on
    // machines set to other zones.
    setenv("TZ", "UTC", 1);
    PdnFile f("Rita Red", "Bert Black", {"F6-E5", "C3-D4", "E5-C3"}, game::k_result_running);
    // Red is PDN's White although Black moves first, so the first number of a pair is Black's
    // move. The capture E5-C3 is written with an x, as 15x22, and a running game has the result
    // "*".
    EXPECT_EQ(f.pdn(), "[Event \"Quorvel game 1\"]\n"
                       "[Site \"The Dark Side BBS\"]\n"
                       "[Date \"2025.12.23\"]\n"
                       "[Round \"-\"]\n"
                       "[White \"Rita Red\"]\n"
                       "[Black \"Bert Black\"]\n"
                       "[Result \"*\"]\n"
                       "[GameType \"21\"]\n"
                       "\n"
                       "1. 11-15 22-18 2. 15x22 *\n"
                       "\n");
}

TEST(Pdn, EveryEndingHasItsResultAndSaysHowTheGameEnded) {
    const struct {
        int result;
        const char* ending;
    } cases[] = {
        {game::k_result_black_won, "{Red has no move left} 0-1"},
        {game::k_result_red_won, "{Black has no move left} 1-0"},
        {game::k_result_red_resigned, "{Red resigned} 0-1"},
        {game::k_result_black_resigned, "{Black resigned} 1-0"},
        {game::k_result_drawn, "{Drawn by agreement} 1/2-1/2"},
    };
    for (const auto& c : cases) {
        const std::string pdn = PdnFile("R", "B", {}, c.result).pdn();
        EXPECT_TRUE(contains(pdn, "\n\n" + std::string(c.ending) + "\n")) << pdn;
        // The expected tag value is cut from the ending itself, after its last space: "{Red
        // resigned} 0-1" gives "0-1". This ties the Result tag to the result that closes the move
        // text.
        EXPECT_TRUE(contains(pdn, "[Result \"" + std::string(c.ending).substr(std::string(c.ending).rfind(' ') + 1)))
            << pdn;
    }
}

TEST(Pdn, QuotesBackslashesAndControlBytesInNamesAreEscaped) {
    const std::string pdn = PdnFile("Al \"The Axe\" \\o/", "Bad\x1b[2Jname\x7f\x82", {}, 0).pdn("Site \"1\"");
    // A quote or a backslash inside a tag value gets a backslash before it, so that the value
    // still ends at its own closing quote.
    EXPECT_TRUE(contains(pdn, "[White \"Al \\\"The Axe\\\" \\\\o/\"]\n")) << pdn;
    EXPECT_TRUE(contains(pdn, "[Black \"Bad?[2Jname?\xc3\xa9\"]\n")) << pdn; // 0x82 is é in code page 437
    EXPECT_TRUE(contains(pdn, "[Site \"Site \\\"1\\\"\"]\n")) << pdn;
}

TEST(Pdn, APlayerWhoseRecordIsGoneIsUnknown) {
    PdnFile f("Rita Red", "Bert Black", {}, 0);
    // Record 2 is still there but now carries the number 99, so the game's black player, number 2,
    // matches no player. The name is thus looked up by user number and not by record number. The
    // empty site gives "?" as well.
    f.file.at<PlayerRecord>(2).user_number = 99;
    EXPECT_TRUE(contains(f.pdn(""), "[Site \"?\"]\n[Date \"2025.12.23\"]\n[Round \"-\"]\n"
                                    "[White \"Rita Red\"]\n[Black \"?\"]\n"));
}

TEST(Pdn, AHistoryThatBreaksIsWrittenUpToTheBreakWithAComment) {
    // Ten moves: eight in the first record, two in the second.
    const std::vector<std::string> moves = {"F6-E5", "C3-D4", "E5-C3", "B2-D4", "B6-A5", "D4-C5",
                                            "D6-B4", "A3-C5", "G7-F6", "C5-D6"};
    // The eight moves land in record 3, the last two in record 4, and the game in record 5.
    PdnFile f("Rita Red", "Bert Black", moves, 0);
    const std::string whole = f.pdn();
    EXPECT_TRUE(contains(whole, "\n\n1. 11-15 22-18 2. 15x22 25x18 3. 9-13 18-14 4. 10x17 21x14 5. 8-11 14-10 *\n"))
        << whole;

    f.file.at<MoveRecord>(3).next_move_record = 1; // the second record of the chain is now a player
    // The text stops after 21x14, the eighth move and the last of record 3. The comment then names
    // the break, and the result still follows on a line of its own.
    EXPECT_TRUE(contains(f.pdn(), "\n\n1. 11-15 22-18 2. 15x22 25x18 3. 9-13 18-14 4. 10x17 21x14\n"
                                  "{The move history breaks here: the chain of move records leads to record 1, "
                                  "which is no move record; the game has 10 moves}\n*\n"))
        << f.pdn();
}

TEST(Pdn, ACaptureStoppedWhileAJumpWasLeftIsMarkedAndTheRuleNamed) {
    auto first = [](std::size_t count) {
        return std::vector<std::string>(k_sample_moves.begin(), k_sample_moves.begin() + static_cast<long>(count));
    };
    // The list is taken by value, so the move is added to a copy and the caller's list stays as it
    // was.
    auto with = [](std::vector<std::string> moves, const char* last) {
        moves.push_back(last);
        return moves;
    };
    // first(7) and first(15) keep the sample up to just before a red multiple jump, and `with`
    // then adds a shortened form of it. For example, the eighth move B4-D6-F8 becomes B4-D6,
    // written 17x10 as red's half of pair 4.
    const struct {
        const char* what;
        std::vector<std::string> moves;
        const char* marked; // the move text around the mark, or nullptr for none
    } cases[] = {
        {"every jump taken, crowned at the end of one", k_sample_moves, nullptr},
        {"a man stops after one of two jumps", with(first(7), "B4-D6"), "4. 3-7 17x10 {capture stopped} *"},
        {"a king stops after one of three", with(first(15), "F4-H6"), "8. 11-16 19x12 {capture stopped} *"},
        {"a king stops after two of three", with(first(15), "F4-H6-F8"), "8. 11-16 19x12x3 {capture stopped} *"},
        {"a step where a jump was due, which the rules refuse", with(first(7), "B4-A5"), nullptr},
    };
    for (const auto& c : cases) {
        const std::string pdn = PdnFile("Rita Red", "Bert Black", c.moves, game::k_result_running).pdn();
        // A null `marked` stands for a game that must have no mark. The Variant tag is tied to the
        // same condition, so it may appear only where a capture was stopped.
        EXPECT_EQ(contains(pdn, "{capture stopped}"), c.marked != nullptr) << c.what << "\n" << pdn;
        EXPECT_EQ(contains(pdn, "[GameType \"21\"]\n[Variant \"English draughts, but a multiple capture may stop "
                                "after any jump\"]\n\n"),
                  c.marked != nullptr)
            << c.what << "\n" << pdn;
        if (c.marked) {
            EXPECT_TRUE(contains(pdn, c.marked)) << c.what << "\n" << pdn;
        }
    }
}

} // namespace
} // namespace quorvel
