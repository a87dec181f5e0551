// A first-time caller's record, as the file holds it, and a player's
// statistics box.
#include <gtest/gtest.h>

#include <cstring>

#include "core/format.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/output.h"
#include "terminal/text_helpers.h"

namespace quorvel {
namespace {

// The tests with this fixture call the player functions directly on an opened or fresh visit and
// read the result back from the store or the screen. The last test runs whole visits instead and
// reads the data file's raw bytes.
class PlayerRecords : public testing::VisitTest {};

TEST_F(PlayerRecords, AFirstTimeCallerGetsTheDefaults) {
    std::strcpy(visit.door.user_name, "Ann Example");
    visit.door.user_number = 42;
    players::create_player();
    EXPECT_TRUE(visit.new_player);
    // Record 0 is the file's header, so a player's number can't be 0, and going on would read the
    // header as a player.
    ASSERT_NE(visit.caller_record.record_number, 0);
    const PlayerRecord p = stored_player(visit.caller_record.record_number);
    EXPECT_EQ(p.record_type, type_player);
    EXPECT_EQ(p.user_number, 42);
    EXPECT_STREQ(p.name, "Ann Example");
    EXPECT_EQ(p.option_bits, 0x0002);
    EXPECT_EQ(p.blink_delay, 15);
    EXPECT_STREQ(p.piece_chars, "OoXx");
    EXPECT_STREQ(p.team_identifiers, "    ");
    EXPECT_EQ(p.games_won + p.games_lost + p.games_drawn + p.minutes_today, 0);
    for (std::uint16_t slot : p.slots) EXPECT_EQ(slot, 0);
    // The time comes from the fake clock, which makes an exact comparison possible.
    EXPECT_EQ(p.last_on, static_cast<StoredTime>(fake.wall));
    EXPECT_EQ(std::string(p.filler, 7), "PPPPPPP");
}

TEST_F(PlayerRecords, TheStoredNameHoldsNoControlBytesAndAtMost30Characters) {
    struct Case {
        const char* door_name;
        const char* stored;
    };
    // Control bytes, DEL among them, each become one '?', while the printable rest of an escape
    // sequence stays: ESC [2J turns into ?[2J. Bytes from 0x80 up, such as 0x82, are letters and
    // are kept. The cut after 30 characters keeps the trailing space.
    const Case cases[] = {
        {"Eve\x1b[2J\x07", "Eve?[2J?"},
        {"Del\x7f\x11mark", "Del??mark"},
        {"Caf\x82 au lait", "Caf\x82 au lait"},
        {"A name far longer than thirty characters", "A name far longer than thirty "},
    };
    for (const Case& c : cases) {
        std::strcpy(visit.door.user_name, c.door_name);
        players::create_player();
        const PlayerRecord p = stored_player(visit.caller_record.record_number);
        // The length is bounded by the 31 bytes looked at, so a name stored without its terminator
        // fails the test instead of being read past its end.
        EXPECT_EQ(std::string(p.name, strnlen(p.name, 31)), c.stored);
        EXPECT_EQ(p.name[30], '\0');
    }
}

TEST_F(PlayerRecords, StatisticsAreShownInTheMenuBox) {
    open_visit();
    PlayerRecord player = stored_player(add_player(7, "Bob Draughts", 4, 2, 1));
    // The slots are filled in this copy alone, one game and two marked challenges. The box must be
    // drawn from the record passed in.
    player.slots[0] = 12;
    player.slots[1] = k_challenge_mark | 13;
    player.slots[5] = k_challenge_mark | 20;
    // The two count lines must appear with the switch on and be absent with it off; the rest of
    // the box is the same in both rounds.
    for (bool counts : {false, true}) {
        visit.show_slot_counts = counts;
        fake.line_output.clear();
        terminal::clear_screen();
        players::show_player_stats(player);
        testing::Screen caller;
        caller.feed(fake.line_output);
        // The 12 letters are centred in 36 columns: (36 - 12) / 2 leaves 12 spaces on each side.
        EXPECT_EQ(caller.text(6, 22, 36), std::string(12, ' ') + "Bob Draughts" + std::string(12, ' '))
            << caller.dump();
        EXPECT_EQ(caller.text(7, 22, 36), std::string(36, ' '));
        EXPECT_EQ(caller.text(8, 23, 15), "Games won  : 4 ");
        EXPECT_EQ(caller.text(9, 23, 15), "Games lost : 2 ");
        EXPECT_EQ(caller.text(10, 23, 15), "Draws      : 1 ");
        const terminal::Date last_on = terminal::unpack_date(player.last_on);
        EXPECT_EQ(caller.text(11, 23, 21),
                  format("Last on    : %02d/%02d/%02d", last_on.month, last_on.day, last_on.year));
        EXPECT_EQ(caller.find_row("Games      : 1") != 0, counts);
        EXPECT_EQ(caller.find_row("Challenges : 2") != 0, counts);
    }
}

TEST(FirstVisit, TheCallerGetsOneRecordThatLaterVisitsFindAndCharge) {
    testing::TempDir dir;
    testing::Caller caller;
    caller.user_number = 7;
    caller.name = "Newcomer";
    caller.security = 10;
    // Both visits share the directory but get a platform of their own, so what the second knows of
    // the caller comes from the files.
    for (int visit_number = 0; visit_number < 2; ++visit_number) {
        testing::FakePlatform fake; // nothing typed: each visit ends at the idle limit
        EXPECT_EQ(testing::run_visit(fake, dir, caller), 100);
    }
    const std::string file = stored_data(dir);
    int records = 0;
    // The walk starts at record 1, past the header, and stops before an incomplete record at the
    // end.
    for (std::size_t at = k_record_size; at + k_record_size <= file.size(); at += k_record_size) {
        PlayerRecord p {};
        std::memcpy(&p, file.data() + at, k_record_size);
        if (p.record_type != type_player || p.user_number != 7) continue;
        ++records;
        EXPECT_STREQ(p.name, "Newcomer");
        // A second visit that started the count again would leave 5 here, and one that did not
        // find the record would add another.
        EXPECT_EQ(p.minutes_today, 10) << "two idle visits of five minutes on the same day";
    }
    EXPECT_EQ(records, 1);
}

} // namespace
} // namespace quorvel
