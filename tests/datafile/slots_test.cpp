// Game slots, the expiry of closed games, and new game records: appended to
// the game list or taking over an expired game's record with its place and
// number, its moves and notes released.
#include <gtest/gtest.h>

#include "data_file_fixture.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

// A slot counts as used when it is not zero, whatever mark it carries: {5, marked 9, 0, 12} gives
// three used slots and index 2 as the first free one. With all 24 slots taken the search returns
// -1, so callers must test for that before using the result as an index.
TEST(Slots, UsedSlotsAreCountedAndTheFirstFreeOneFound) {
    struct Case {
        std::vector<std::uint16_t> slots; // the first slots; the rest are 0
        int used;
        int first_free;
    };
    const std::vector<std::uint16_t> full(k_slot_count, 3);
    // Only the last slot is emptied, so a search or count that stops one slot early misses it: 23
    // used, and index 23 free.
    std::vector<std::uint16_t> last_free = full;
    last_free.back() = 0;
    const Case cases[] = {
        {{}, 0, 0},
        {{5, k_challenge_mark | 9, 0, 12}, 3, 2},
        {full, 24, -1},
        {last_free, 23, 23},
    };
    for (const auto& c : cases) {
        PlayerRecord player = make_player(1, "One");
        for (std::size_t i = 0; i < c.slots.size(); ++i) player.slots[i] = c.slots[i];
        EXPECT_EQ(count_used_slots(player), c.used) << ::testing::PrintToString(c.slots);
        EXPECT_EQ(find_free_slot(player), c.first_free) << ::testing::PrintToString(c.slots);
    }
}

// Expiry is measured from ended_time and the limit is inclusive: at seven days, an age of 604800
// seconds is still kept and 604801 is not. A game that is not closed is kept whatever its age.
TEST(Slots, ClosedGamesExpireKeepDaysAfterTheirEnd) {
    FakePlatform fake;
    platform::install(&fake);
    reset_visit();
    // 0x90000000 is 2415919104, above the signed 32-bit limit of 2147483647 but within an unsigned
    // 32-bit StoredTime, so the cast for the end times loses nothing.
    const std::int64_t now = 0x90000000LL; // beyond 2038: the differences need 64 bits
    fake.wall = now;
    const StoredTime ended = static_cast<StoredTime>(now - 604800);
    struct Case {
        const char* what;
        int keep_days;
        bool closed;
        StoredTime ended_time;
        bool kept;
    };
    // The abandoned game has end time 0, so its age is the whole clock value, about 27962 days,
    // far beyond seven. In the last case 30000 days are 2592000000 seconds, which overflows a
    // signed 32-bit product, while the age is just 268435457 seconds, about 3107 days.
    const Case cases[] = {
        {"running", 7, false, 0, true},
        {"ended long ago, the second player not told yet", 7, false, 1000, true},
        {"closed exactly seven days ago", 7, true, ended, true},
        {"closed a second more than seven days ago", 7, true, ended - 1, false},
        {"closed today with no days kept", 0, true, static_cast<StoredTime>(now), true},
        {"abandoned by a deletion", 7, true, 0, false},
        {"closed a second before 2038", 30000, true, 0x7FFFFFFF, true},
    };
    for (const auto& c : cases) {
        // The days pass through the header's 16-bit field and are read back from there, so a case
        // may not use more than 32767.
        visit_store().header().keep_days = static_cast<std::int16_t>(c.keep_days);
        GameRecord game = make_game(1, c.closed, c.ended_time);
        EXPECT_EQ(game_is_kept(game, visit_store().header().keep_days), c.kept) << c.what;
    }
    // The fake is a local object of this test, so it has to be uninstalled before it goes out of
    // scope.
    platform::install(nullptr);
}

using GameRecords = DataFileTest;

// Closing writes an end time of 0 instead of the current time. The age then comes out as the whole
// clock value, which is what makes the record reusable without waiting for the keep days.
TEST_F(GameRecords, ClosingAGameLetsItExpireAtOnce) {
    FileBuilder file;
    file.add(make_game(1, false));
    open(file);
    close_game(visit_store(), 1);
    auto game = record_at<GameRecord>(data_file(), 1);
    EXPECT_EQ(game.closed, 1);
    EXPECT_EQ(game.ended_time, 0u);
    EXPECT_FALSE(game_is_kept(game, visit_store().header().keep_days));
}

// Fills in what a caller of new_game_record supplies; record number, links and game number stay 0
// for the store to set. The players, start time and board byte are distinctive values that the
// tests look for in the file afterwards.
GameRecord prepared_game() {
    GameRecord g {};
    g.record_type = type_game;
    g.red_number = 7;
    g.black_number = 8;
    g.started_time = 1766400000;
    g.to_move = 'B';
    g.board[1] = 0x41;
    set_filler(g, type_game);
    return g;
}

// Record 0 is the header, so the first game lands in record 1. With one entry in the list, head
// and tail both name it.
TEST_F(GameRecords, TheFirstGameOfAnEmptyListIsNumberOne) {
    open(FileBuilder {});
    GameRecord game = prepared_game();
    EXPECT_EQ(new_game_record(visit_store(), game), 1);
    const std::string file = data_file();
    auto stored = record_at<GameRecord>(file, 1);
    EXPECT_EQ(stored.game_number, 1);
    EXPECT_EQ(stored.red_number, 7);
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).list_head[type_game], 1);
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).list_tail[type_game], 1);
}

// Games 1, 2 and 3, game 2 closed eight days ago with two blocks of moves,
// a message and a reminder; a player between them.
struct ThreeGames {
    FileBuilder file;
    int game2, moves_a, moves_b, message, reminder, player;
    ThreeGames(StoredTime now) {
        file.add(make_game(1));
        // Eight days are 691200 seconds, one day more than the seven-day limit, so this is the one
        // game of the three that can be taken over.
        game2 = file.add(make_game(2, true, now - 8 * 86400));
        file.add(make_game(3));
        moves_a = file.add(make_moves());
        moves_b = file.add(make_moves());
        message = file.add(make_note(game2, 0, "good game"));
        reminder = file.add(make_note(game2, 3, "next time the corner"));
        player = file.add(make_player(7, "Seven"));
        file.at<MoveRecord>(moves_a).next_move_record = static_cast<std::int16_t>(moves_b);
        auto& g = file.at<GameRecord>(game2);
        g.first_move_record = static_cast<std::int16_t>(moves_a);
        g.move_count = 11;
        g.note_chains[0] = static_cast<std::int16_t>(message);
        g.note_chains[3] = static_cast<std::int16_t>(reminder);
        // These leftovers are set to values other than 0 so that the takeover test can tell a
        // cleared field from one that was empty all along.
        g.draw_state = 3;
        g.reserved_20 = 9;
    }
};

TEST_F(GameRecords, AnExpiredGameGivesItsRecordPlaceAndNumberToTheNewGame) {
    ThreeGames three(static_cast<StoredTime>(fake.wall));
    open(three.file);
    // The clock moves on so that the new stamp can be told from the time the file was built with.
    fake.wall += 60;

    GameRecord game = prepared_game();
    EXPECT_EQ(new_game_record(visit_store(), game), three.game2);
    std::string file = data_file();
    auto stored = record_at<GameRecord>(file, three.game2);
    EXPECT_EQ(stored.game_number, 2);
    // The links still lead to records 3 and 1: the new game is written over the old one in place
    // instead of being unlinked and appended, and so the list order stays 1, 2, 3.
    EXPECT_EQ(stored.next_record, 3);
    EXPECT_EQ(stored.prev_record, 1);
    EXPECT_EQ(stored.stamp_time, static_cast<StoredTime>(fake.wall));
    EXPECT_EQ(stored.closed, 0);
    EXPECT_EQ(stored.ended_time, 0u);
    EXPECT_EQ(stored.result, 0);
    EXPECT_EQ(stored.move_count, 0);
    EXPECT_EQ(stored.first_move_record, 0);
    EXPECT_EQ(stored.draw_state, 0);
    EXPECT_EQ(stored.reserved_20, 0);
    for (auto chain : stored.note_chains) EXPECT_EQ(chain, 0);
    EXPECT_EQ(stored.red_number, 7);
    EXPECT_EQ(stored.black_number, 8);
    EXPECT_EQ(stored.started_time, 1766400000u);
    EXPECT_EQ(stored.board[1], 0x41);

    // Moves and notes are released in chain order; the player stays.
    for (int n : {three.moves_a, three.moves_b, three.message, three.reminder})
        EXPECT_EQ(record_at<AnyRecord>(file, n).record_type, type_free) << n;
    EXPECT_EQ(record_at<AnyRecord>(file, three.player).record_type, type_player);
    HeaderRecord header = record_at<HeaderRecord>(file, 0);
    // The released records are 4, 5, 6 and 7, in that order: both move blocks, then the note
    // chains by index. The order matters because the free list hands out its head first.
    EXPECT_EQ(header.list_head[type_free], three.moves_a);
    EXPECT_EQ(header.list_tail[type_free], three.reminder);
    EXPECT_EQ(header.list_head[type_move], 0);
    EXPECT_EQ(header.list_head[type_note], 0);
    // Header and eight records make 1152 bytes, the size before the call, since a takeover
    // allocates nothing.
    EXPECT_EQ(file.size(), 9u * 128);

    // Nothing else has expired: the next game goes to the end as number 4,
    // into the first released record.
    GameRecord next = prepared_game();
    EXPECT_EQ(new_game_record(visit_store(), next), three.moves_a);
    file = data_file();
    // Game number and record number are both 4 here by coincidence: the number follows game 3 at
    // the tail, the record is the head of the free list.
    EXPECT_EQ(record_at<GameRecord>(file, three.moves_a).game_number, 4);
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).list_tail[type_game], three.moves_a);
    EXPECT_EQ(record_at<GameRecord>(file, 3).next_record, three.moves_a);
}

// Following a chain must check the type of each record before releasing it, or a stale link would
// destroy a live record. Here record 4 is released, its link leads to the player in record 8, and
// the walk ends there; record 5 is no longer reachable and stays a move record.
TEST_F(GameRecords, ChainsStopAtARecordOfAnotherType) {
    ThreeGames three(static_cast<StoredTime>(fake.wall));
    // The second block was released and reused for a player long ago.
    three.file.at<MoveRecord>(three.moves_a).next_move_record = static_cast<std::int16_t>(three.player);
    open(three.file);
    GameRecord game = prepared_game();
    EXPECT_EQ(new_game_record(visit_store(), game), three.game2);
    const std::string file = data_file();
    EXPECT_EQ(record_at<AnyRecord>(file, three.moves_a).record_type, type_free);
    EXPECT_EQ(record_at<AnyRecord>(file, three.player).record_type, type_player);
    EXPECT_EQ(record_at<AnyRecord>(file, three.moves_b).record_type, type_move) << "not on the game's chain any more";
}

// A walk along next_record finds no 0 to end on in this list, so the loop has to be detected, or
// the door would hang with the data file open.
TEST_F(GameRecords, AGameListThatLoopsEndsTheProgram) {
    FileBuilder file;
    file.add(make_game(1));
    file.add(make_game(2));
    file.add(make_game(3));
    file.at<GameRecord>(3).next_record = 1; // 1, 2, 3, 1, ...
    open(file);
    GameRecord game = prepared_game();
    EXPECT_EQ(run([&] { new_game_record(visit_store(), game); }), 1);
    EXPECT_PRED2(contains, fake.console_output, "QUORVEL: Record points to itself, aborting . . .");
    EXPECT_TRUE(dir.exists("quorvel.er1"));
    // The whole file is compared, which shows that the loop is noticed before the first write.
    EXPECT_EQ(data_file(), file.bytes());
}

} // namespace
} // namespace quorvel
