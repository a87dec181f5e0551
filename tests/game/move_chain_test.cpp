// The reader of a chain of move records: the moves it holds, and where and
// why a damaged chain breaks; and a game replayed from the start.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/move_chain.h"
#include "game/notation.h"
#include "game/rules.h"

namespace quorvel {
namespace {

using namespace game;

// Move records by number, each holding `count` moves 9-13 unless told.
struct Chain {
    std::map<int, MoveRecord> records;
    // Setting up number n again overwrites that record. The returned reference points into the
    // map, so a case can damage one entry after the record is filled in.
    MoveRecord& add(int n, int next, int count = k_moves_per_record) {
        MoveRecord& r = records[n];
        r.record_type = type_move;
        r.record_number = static_cast<std::int16_t>(n);
        r.next_move_record = static_cast<std::int16_t>(next);
        r.entry_count = static_cast<std::int16_t>(count);
        // Every slot gets a move whatever the count says, so a record with a count of 4 also holds
        // moves past its count that the reader must leave out.
        for (MoveEntry& entry : r.move_entries) checkers::parse_move("9-13", entry);
        return r;
    }
    MoveRecordSource source() const {
        return [this](int n, MoveRecord& record) {
            // The function keeps a pointer to this Chain, which must outlive it. A number that was
            // never added gives false and leaves the caller's record untouched; the link from 3 to
            // the absent 7 relies on that.
            const auto found = records.find(n);
            if (found == records.end()) return false;
            record = found->second;
            return true;
        };
    }
};

TEST(MoveChain, ItReadsUpToTheLimitAndSaysWhereAndWhyItBreaks) {
    struct Case {
        const char* what;
        void (*build)(Chain&);
        std::size_t limit, moves;
        ChainBreak broken;
        // Stays 0 when no record is to blame, which covers both a limit that was reached and a
        // chain that simply ended.
        int at_record;
    };
    // A full record holds 8 moves and a next number of 0 ends the chain, so 3 -> 5 with 4 moves in
    // the second gives 8 + 4 = 12. Moves read before a break are kept: a bad count drops its whole
    // record, while a bad square in entry 2 still leaves entries 0 and 1.
    const Case cases[] = {
        {"two whole records", [](Chain& c) { c.add(3, 5); c.add(5, 0, 4); }, 12, 12, ChainBreak::none, 0},
        {"fewer moves than asked", [](Chain& c) { c.add(3, 5); c.add(5, 0, 4); }, 13, 12, ChainBreak::ended, 0},
        {"the limit within a record", [](Chain& c) { c.add(3, 5); c.add(5, 0, 4); }, 10, 10, ChainBreak::none, 0},
        {"a link to no move record", [](Chain& c) { c.add(3, 7); }, 16, 8, ChainBreak::not_a_move, 7},
        {"a loop", [](Chain& c) { c.add(3, 5); c.add(5, 3); }, 40, 16, ChainBreak::loop, 3},
        {"a long chain back to an early record",
         [](Chain& c) {
             // Records 3 to 42 are 40 records of 8 moves, 320 in all. That is below the limit of
             // 1000, so only noticing the repeated record can stop the read.
             for (int n = 3; n < 42; ++n) c.add(n, n + 1);
             c.add(42, 4);
         },
         1000, 320, ChainBreak::loop, 4},
        {"a long chain back to a late record",
         [](Chain& c) {
             for (int n = 3; n < 42; ++n) c.add(n, n + 1);
             // Closing the loop at 30 rather than 4 checks that late records of a long chain are
             // remembered as well as early ones.
             c.add(42, 30);
         },
         1000, 320, ChainBreak::loop, 30},
        {"a record of nine moves", [](Chain& c) { c.add(3, 5); c.add(5, 0, 9); }, 16, 8, ChainBreak::bad_count, 5},
        {"a square off the dark squares",
         [](Chain& c) { c.add(3, 0).move_entries[2].landing_squares[0] = 2; }, 8, 2, ChainBreak::off_board, 3},
    };
    for (const Case& c : cases) {
        Chain chain;
        c.build(chain);
        const MoveChain read = read_move_chain(3, c.limit, chain.source());
        EXPECT_EQ(read.moves.size(), c.moves) << c.what;
        EXPECT_EQ(read.broken, c.broken) << c.what;
        EXPECT_EQ(read.at_record, c.at_record) << c.what;
    }
}

// Moves in numeric notation, split by spaces.
std::vector<MoveEntry> moves_of(const std::string& text) {
    std::vector<MoveEntry> moves;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        MoveEntry entry {};
        // A word that cannot be read fails the test but is still added, so later moves keep their
        // index.
        EXPECT_TRUE(checkers::parse_move(word, entry)) << word;
        moves.push_back(entry);
    }
    return moves;
}

// The replay plays as long as the moves are legal and leaves the board of
// the last legal one, also when an illegal move fails halfway, after a jump
// it had already made.
TEST(MoveChain, AReplayStopsAtTheFirstIllegalMoveOnTheBoardItHadReached) {
    struct Case {
        const char* what;
        const char* moves;
        std::size_t legal;
    };
    // In the second case 15x22 has emptied square 15, so 25x18 is a good jump but 18x11 has
    // nothing to take. In the third, black's man on 15 can take the one on 18, which rules out
    // 12-16.
    const Case cases[] = {
        {"all legal", "11-15 22-18 15x22 25x18 8-11", 5},
        {"a second jump over an empty square", "11-15 22-18 15x22 25x18x11 8-11", 3},
        {"a step while a jump is there", "11-15 22-18 12-16", 2},
        {"a red man moved by black", "22-18", 0},
    };
    for (const Case& c : cases) {
        const std::vector<MoveEntry> moves = moves_of(c.moves);
        checkers::Board replayed;
        // The board is passed in unset, so the replay must lay out the start position itself, even
        // when no move is legal.
        EXPECT_EQ(play_from_start(moves, replayed), c.legal) << c.what;
        checkers::Board expected;
        checkers::set_start_position(expected);
        // The index goes along with the move because it tells whose turn it is: move 0 is black's.
        // A failure here ends the test, since the expected board would mean nothing.
        for (std::size_t i = 0; i < c.legal; ++i) ASSERT_TRUE(play_stored_move(moves[i], i, expected)) << c.what;
        EXPECT_EQ(std::memcmp(replayed, expected, checkers::k_squares), 0) << c.what;
    }
}

} // namespace
} // namespace quorvel
