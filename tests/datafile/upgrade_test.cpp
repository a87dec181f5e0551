// The upgrade of older files: standard pieces for players written before
// version 2, cleared port settings before 13, lists rebuilt in record order
// before 15, and games renumbered in list order every time.
#include <gtest/gtest.h>

#include "data_file_fixture.h"
#include "datafile/store.h"
#include "datafile/upgrade.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

// Walks one list in a file's raw bytes twice, from the head along next_record and from the tail
// along prev_record. The second walk inserts each number at the front, so both vectors end up in
// head-to-tail order and must match. Record number 0 ends a list; an empty one gives an empty
// vector.
std::vector<int> list_of(const std::string& file, int type) {
    std::vector<int> order;
    auto header = record_at<HeaderRecord>(file, 0);
    // The cap ends the walk when links form a loop, which would otherwise run forever. It lies
    // above the 299 records of the largest file built here, so a sound list is not cut short.
    for (int n = header.list_head[type]; n != 0 && order.size() < 400; n = record_at<AnyRecord>(file, n).next_record)
        order.push_back(n);
    std::vector<int> backwards;
    for (int n = header.list_tail[type]; n != 0 && backwards.size() < 400;
         n = record_at<AnyRecord>(file, n).prev_record)
        backwards.insert(backwards.begin(), n);
    // An EXPECT, because gtest's fatal assertions need a function returning void and this one
    // returns the list.
    EXPECT_EQ(order, backwards) << "type " << type << " read backwards";
    return order;
}

// Records 1 to 9: players 1, 5 and 8, games 9, 4 and 7 (in that list order,
// numbered 5, 6 and 7), frees 6 and 2, a note 3; port settings in the header.
FileBuilder scrambled_file(int version) {
    FileBuilder file;
    std::vector<int> types = {type_player, type_free, type_note, type_game, type_player,
                              type_free, type_game, type_player, type_game};
    // Records are numbered in the order they are added, so the place in types is the record
    // number: the fourth entry, a game, becomes record 4.
    for (int t : types) {
        if (t == type_player) file.add(make_player(file.records.size() + 1, "Player"));
        if (t == type_free) file.add(make_free());
        if (t == type_note) file.add(make_note(4, 0, "hi"));
        if (t == type_game) file.add(make_game(0));
    }
    // The game list as an older release left it: 9, 4, 7; the free list 6, 2.
    auto link = [&](int type, std::vector<int> order) {
        // Relinks the given records in this order and overwrites whatever links they had. For 9,
        // 4, 7, record 9 gets previous 0 and next 4, record 4 gets 9 and 7, and record 7 gets 4
        // and 0; the header then has head 9 and tail 7. The order must not be empty, since front
        // and back are read.
        for (std::size_t i = 0; i < order.size(); ++i) {
            auto& r = file.at<AnyRecord>(order[i]);
            r.prev_record = static_cast<std::int16_t>(i == 0 ? 0 : order[i - 1]);
            r.next_record = static_cast<std::int16_t>(i + 1 == order.size() ? 0 : order[i + 1]);
        }
        file.header.list_head[type] = static_cast<std::int16_t>(order.front());
        file.header.list_tail[type] = static_cast<std::int16_t>(order.back());
    };
    link(type_game, {9, 4, 7});
    link(type_free, {6, 2});
    // The numbers start at 5 so that renumbering from 1 shows on each game, whichever list order
    // the upgrade leaves.
    file.at<GameRecord>(9).game_number = 5;
    file.at<GameRecord>(4).game_number = 6;
    file.at<GameRecord>(7).game_number = 7;
    for (int n : {1, 5, 8}) {
        auto& p = file.at<PlayerRecord>(n);
        // Five bytes are copied: four characters and the literal's closing zero. The values differ
        // from the standard pieces, so a test can tell a reset player from an untouched one.
        std::memcpy(p.piece_chars, "\x01\x02\x03\x04", 5);
        std::memcpy(p.team_identifiers, "ab\0\0", 5);
    }
    file.header.file_version = static_cast<std::int16_t>(version);
    // Both port values are nonzero, so that clearing them can be seen.
    file.header.comm_base = 0x2F8;
    file.header.comm_irq = 3;
    return file;
}

using Upgrade = DataFileTest;

TEST_F(Upgrade, EachVersionGetsItsSteps) {
    struct Case {
        int version;
        int pending;
        bool pieces_reset;
        bool port_cleared;
        bool lists_rebuilt;
    };
    // The versions lie on both sides of each limit: 1 is below all three, 12 is past the pieces
    // step, 14 is past the port step too, and 15 and 16 need none of them. Version 15 also starts
    // with the pending mark set, which must be gone afterwards, and 16 is expected to end as 15.
    const Case cases[] = {
        {1, 0, true, true, true},
        {12, 0, false, true, true},
        {14, 0, false, false, true},
        {15, 1, false, false, false},
        {16, 0, false, false, false},
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        FileBuilder before = scrambled_file(c.version);
        before.header.upgrade_pending = static_cast<std::int16_t>(c.pending);
        here.write("QUORVEL.DAT", before.bytes());
        // run gives -1 when the call returns normally; an exit of the program would give its exit
        // code instead.
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
        ASSERT_EQ(run([] { upgrade_data_file(visit_store()); }), -1) << fake.console_output;
        const std::string file = stored_data(here);
        const std::string label = "version " + std::to_string(c.version);

        HeaderRecord header = record_at<HeaderRecord>(file, 0);
        EXPECT_EQ(header.file_version, 15) << label;
        EXPECT_EQ(header.upgrade_pending, 0) << label;
        // The header held in memory must equal record 0 on disk, so a change made to only one of
        // them fails here.
        EXPECT_EQ(bytes_of(visit_store().header()), file.substr(0, 128)) << label;
        EXPECT_EQ(header.comm_base, c.port_cleared ? 0 : 0x2F8) << label;
        EXPECT_EQ(header.comm_irq, c.port_cleared ? 0 : 3) << label;

        // A rebuilt list follows ascending record numbers, 4, 7, 9; otherwise the order linked by
        // the builder, 9, 4, 7, has to survive.
        const std::vector<int> games = c.lists_rebuilt ? std::vector<int> {4, 7, 9} : std::vector<int> {9, 4, 7};
        EXPECT_EQ(list_of(file, type_game), games) << label;
        // Numbers follow the list, not the record: record 9 becomes game 3 after a rebuild, but
        // game 1 where the old order is kept.
        for (std::size_t i = 0; i < games.size(); ++i)
            EXPECT_EQ(record_at<GameRecord>(file, games[i]).game_number, static_cast<int>(i) + 1) << label;
        const std::vector<int> frees = c.lists_rebuilt ? std::vector<int> {2, 6} : std::vector<int> {6, 2};
        EXPECT_EQ(list_of(file, type_free), frees) << label;
        EXPECT_EQ(list_of(file, type_player), (std::vector<int> {1, 5, 8})) << label;
        EXPECT_EQ(list_of(file, type_note), std::vector<int> {3}) << label;

        for (int n : {1, 5, 8}) {
            auto player = record_at<PlayerRecord>(file, n);
            if (c.pieces_reset) {
                // The explicit length of 5 brings the closing zero into the comparison, which a
                // plain C string would leave out.
                EXPECT_EQ(std::string(player.piece_chars, 5), std::string("OoXx", 5)) << label;
                EXPECT_EQ(std::string(player.team_identifiers, 5), std::string("    ", 5)) << label;
            } else {
                EXPECT_EQ(std::string(player.piece_chars, 5), std::string("\x01\x02\x03\x04", 5)) << label;
            }
        }
        if (!c.lists_rebuilt) {
            // Only the games and the header were written.
            for (int n = 1; n <= 9; ++n) {
                // The three games are skipped because their numbers changed. Each other record is
                // compared byte for byte at its number times 128, so record 3 starts at byte 384.
                if (n == 4 || n == 7 || n == 9) continue;
                EXPECT_EQ(file.substr(n * 128, 128), before.bytes().substr(n * 128, 128)) << label << " record " << n;
            }
        }
        // The store is shared by the cases, so it is closed before the next one opens its own
        // file.
        visit_store().close();
    }
}

TEST_F(Upgrade, AVersionOneFileGetsStandardPiecesInEveryPlayer) {
    FileBuilder file;
    for (int n = 1; n < 300; ++n) {
        if (n % 3 == 0) {
            PlayerRecord p = make_player(n, "Player");
            // All five bytes are filled, leaving no closing zero; the upgrade has to write that
            // byte as well to pass the five-byte comparison below.
            std::memset(p.piece_chars, 'z', 5);
            std::memset(p.team_identifiers, 'z', 5);
            file.add(p);
        } else if (n % 3 == 1) {
            file.add(make_moves());
        } else {
            file.add(make_note(1, 2, "zzzzz"));
        }
    }
    file.header.file_version = 1;
    open(file);
    upgrade_data_file(visit_store());
    const std::string after = data_file();
    const std::string before = file.bytes();
    for (int n = 1; n < 300; ++n) {
        if (n % 3 == 0) {
            auto player = record_at<PlayerRecord>(after, n);
            EXPECT_EQ(std::string(player.piece_chars, 5), std::string("OoXx", 5)) << n;
            EXPECT_EQ(std::string(player.team_identifiers, 5), std::string("    ", 5)) << n;
        } else {
            // Others are only relinked, and the lists were in order already.
            EXPECT_EQ(after.substr(n * 128, 128), before.substr(n * 128, 128)) << n;
        }
    }
}

TEST_F(Upgrade, AnOldFileWhoseRecordsLinkToThemselvesIsRelinkedBeforeAnythingIsWritten) {
    // Links an older release left: the lists are rebuilt before the players
    // get their pieces, so that no record is written with them.
    for (int version : {1, 12}) {
        FileBuilder file = scrambled_file(version);
        // Players 5 and 8 spoil both directions: going forward never leaves 5, and going back from
        // the tail never leaves 8. Only a rebuild from the record types can restore 1, 5, 8.
        file.at<PlayerRecord>(5).next_record = 5;
        file.at<PlayerRecord>(8).prev_record = 8;
        open(file);
        ASSERT_EQ(run([] { upgrade_data_file(visit_store()); }), -1) << version << ": " << fake.console_output;
        const std::string after = data_file();
        EXPECT_EQ(list_of(after, type_player), (std::vector<int> {1, 5, 8})) << version;
        EXPECT_EQ(std::string(record_at<PlayerRecord>(after, 5).piece_chars, 4), version < 2 ? "OoXx" : "\x01\x02\x03\x04");
        visit_store().close();
    }
}

TEST_F(Upgrade, ARecordOfNoListTypeIsLeftOutOfTheRebuiltLists) {
    FileBuilder file = scrambled_file(14);
    // Record 3 was the only note, so the rebuild must also empty the note list's head and tail
    // instead of leaving them at 3. The record itself stays as it was, byte for byte.
    file.at<AnyRecord>(3).record_type = 11;
    open(file);
    ASSERT_EQ(run([] { upgrade_data_file(visit_store()); }), -1) << fake.console_output;
    const std::string after = data_file();
    EXPECT_EQ(after.substr(3 * 128, 128), file.bytes().substr(3 * 128, 128));
    EXPECT_EQ(list_of(after, type_note), std::vector<int> {});
    EXPECT_EQ(list_of(after, type_game), (std::vector<int> {4, 7, 9}));
}

TEST_F(Upgrade, DamageEndsTheProgramWithAReport) {
    struct Case {
        const char* what;
        int version;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*damage)(FileBuilder&);
        const char* message;
    };
    // The loop needs version 15: an older file would have its lists rebuilt and the loop removed
    // before the games are renumbered. The broken filler needs version 1, where players are
    // rewritten with standard pieces.
    const Case cases[] = {
        {"a game list that loops", 15, [](FileBuilder& f) { f.at<GameRecord>(7).next_record = 9; },
         "Record points to itself, aborting . . ."},
        {"a player with a broken filler", 1, [](FileBuilder& f) { f.at<PlayerRecord>(5).filler[0] = 'X'; },
         "Filler incorrect in record, aborting . . ."},
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        FileBuilder file = scrambled_file(c.version);
        file.header.upgrade_pending = 1;
        c.damage(file);
        here.write("QUORVEL.DAT", file.bytes());
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
        EXPECT_EQ(run([] { upgrade_data_file(visit_store()); }), 1) << c.what;
        EXPECT_PRED2(contains, fake.console_output, "QUORVEL: " + std::string(c.message)) << c.what;
        EXPECT_TRUE(here.exists("quorvel.er1")) << c.what;
        // The new version number may reach the disk only after the other steps succeed; otherwise
        // a failed upgrade would look finished at the next start.
        EXPECT_EQ(record_at<HeaderRecord>(stored_data(here), 0).file_version, file.header.file_version)
            << c.what << ": the old version stays on disk";
    }
}

TEST(UpgradeAtStart, AnOlderFileIsUpgradedBeforeTheVisitGoesOn) {
    TempDir dir;
    dir.write("QUORVEL.DAT", scrambled_file(12).bytes());
    FakePlatform fake;
    run_visit(fake, dir);
    const std::string file = stored_data(dir);
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).file_version, 15);
    // Record 4 is game 1 only if the list was rebuilt before it was numbered; in the old order 9,
    // 4, 7 it would be game 2.
    EXPECT_EQ(record_at<GameRecord>(file, 4).game_number, 1);
}

TEST(UpgradeAtStart, AVersionOneFileWithARecordLinkedToItselfIsPlayed) {
    TempDir dir;
    FileBuilder file = scrambled_file(1);
    // The same self-link as above, now met by a whole visit, which must end with 0 and leave no
    // error report.
    file.at<PlayerRecord>(5).next_record = 5;
    dir.write("QUORVEL.DAT", file.bytes());
    FakePlatform fake;
    fake.type_locally("qn ");
    EXPECT_EQ(run_visit(fake, dir), 0) << fake.console_output;
    EXPECT_EQ(record_at<HeaderRecord>(stored_data(dir), 0).file_version, 15);
    EXPECT_FALSE(dir.exists("quorvel.er1"));
}

TEST(UpgradeAtStart, ACurrentFileIsNotRewritten) {
    TempDir dir;
    FileBuilder file;
    // An unknown caller would be given a new record, and the header would change with it.
    file.add(make_player(1, "Sysop")); // the caller, known already
    file.add(make_game(1));
    dir.write("QUORVEL.DAT", file.bytes());
    FakePlatform fake;
    run_visit(fake, dir);
    const std::string after = stored_data(dir);
    // Only the header and the game are compared, since a visit may write its caller's own record.
    EXPECT_EQ(after.substr(0, 128), file.bytes().substr(0, 128));
    EXPECT_EQ(after.substr(2 * 128, 128), file.bytes().substr(2 * 128, 128));
}

} // namespace
} // namespace quorvel
