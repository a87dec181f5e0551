// get_key: keys from the line and the local keyboard, and the watches that
// run while it waits: carrier and hang-ups, the status line's minute, the
// idle bells and the time-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/keys.h"
#include "terminal/serial.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace terminal;

class GetKey : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        // Opening the visit also empties both outputs, so bells and redraws are counted from zero.
        open_visit();
    }
    long bells() const { return std::count(fake.line_output.begin(), fake.line_output.end(), '\a'); }
    // Counts the cursor moves to row 25, column 2, one for each redraw. The search goes on one
    // byte past each match, so it always ends.
    long status_redraws() const {
        long count = 0;
        for (std::size_t at = 0; (at = fake.console_output.find("\x1b[25;2H", at)) != std::string::npos; ++at) ++count;
        return count;
    }
};

TEST_F(GetKey, TheLineComesFirstThenTheLocalKeyboard) {
    // This byte is handed over as already received from the line, while the 'b' waits at the local
    // keyboard; the line's byte must be returned first.
    receive_byte('a');
    fake.type_locally("b");
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(get_key(), 'b');
    fake.type_on_line("cd");
    EXPECT_EQ(get_key(), 'c');
    EXPECT_EQ(get_key(), 'd');
}

TEST_F(GetKey, ACallerGoneEndsTheVisitWithoutChargingMinutes) {
    struct Case {
        const char* what;
        void (testing::FakePlatform::*event)();
    };
    const Case cases[] = {
        {"the carrier drops", &testing::FakePlatform::hang_up},
        {"the local terminal hangs up", &testing::FakePlatform::hang_up_console},
        {"the process is asked to stop", &testing::FakePlatform::send_termination},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case ends its visit, and the test framework sets up only once per test, so the loop
        // opens a new one itself. That also empties the console output, so the message found below
        // cannot be left over from the case before.
        TearDown();
        SetUp();
        const PlayerRecord before = stored_player(visit.caller_record.record_number);
        // A minute and a half goes by, so that a charge for the time could show in minutes_today.
        fake.pause(90000);
        (fake.*c.event)();
        EXPECT_EQ(exit_code_of([] { get_key(); }), 100);
        testing::Screen local(25, 80);
        local.feed(fake.console_output);
        EXPECT_TRUE(local.find_row("QUORVEL: lost carrier, exiting")) << local.dump();
        EXPECT_FALSE(fake.console_raw) << "the local terminal is put back";
        EXPECT_FALSE(fake.line_is_open) << "the line is given back";
        const PlayerRecord after = stored_player(visit.caller_record.record_number);
        EXPECT_EQ(after.minutes_today, before.minutes_today);
        EXPECT_EQ(after.last_on, before.last_on);
    }
}

TEST_F(GetKey, BellsFromThreeQuartersOfTheIdleLimitThenEveryFiveSeconds) {
    ASSERT_EQ(visit_store().header().idle_minutes, 5);
    struct Case {
        std::int64_t idle_ms;
        long bells;
    };
    // Three quarters of 5 minutes is 225000 ms, and a bell needs more than that: none at 225000,
    // one at 225001. The next comes after 230000. At 300000 there have been the first and 14 more,
    // 15 in all, and the key is still taken because the limit is reached but not passed. Each
    // get_key starts the idle time anew, so the cases do not add up.
    const Case cases[] = {{225000, 0}, {225001, 1}, {230000, 1}, {230001, 2}, {300000, 15}};
    for (const Case& c : cases) {
        fake.line_output.clear();
        fake.pause(c.idle_ms);
        fake.type_on_line("k");
        EXPECT_EQ(get_key(), 'k');
        EXPECT_EQ(bells(), c.bells) << "after " << c.idle_ms << " ms";
    }
}

TEST_F(GetKey, MoreThanTheIdleLimitEndsTheVisitAndChargesIt) {
    // One millisecond over the 5 minutes is enough: the key behind the pause comes too late, and
    // the visit is charged 5 whole minutes.
    fake.pause(300001);
    fake.type_on_line("k");
    EXPECT_EQ(exit_code_of([] { get_key(); }), 100);
    testing::Screen caller;
    caller.feed(fake.line_output);
    EXPECT_TRUE(caller.find_row("QUORVEL: time-out, exiting")) << caller.dump();
    EXPECT_EQ(stored_player(visit.caller_record.record_number).minutes_today, 5);
    EXPECT_FALSE(fake.console_raw);
}

TEST_F(GetKey, AnIdleLimitOfZeroEndsTheFirstWait) {
    visit_store().header().idle_minutes = 0;
    const std::int64_t start = fake.mono_ms;
    EXPECT_EQ(exit_code_of([] { get_key(); }), 100);
    // The visit must end within a millisecond of the fake's clock. Three quarters of zero is zero
    // too, yet no bell may sound before the time-out.
    EXPECT_LE(fake.mono_ms - start, 1);
    EXPECT_NE(fake.line_output.find("QUORVEL: time-out, exiting"), std::string::npos);
    EXPECT_EQ(bells(), 0);
}

TEST_F(GetKey, TheStatusLineIsRedrawnAtOnceThenAfterMoreThanAMinute) {
    fake.type_on_line("a");
    get_key();
    EXPECT_EQ(status_redraws(), 1);
    // Exactly 60000 ms after the first redraw is not yet more than a minute. The key read then
    // does not restart the count, so the single millisecond added below brings the second redraw.
    fake.pause(60000);
    fake.type_on_line("b");
    get_key();
    EXPECT_EQ(status_redraws(), 1);
    fake.pause(1);
    fake.type_on_line("c");
    get_key();
    EXPECT_EQ(status_redraws(), 2);
    EXPECT_EQ(fake.line_output.find("\x1b[25;2H"), std::string::npos) << "the caller never gets row 25";
}

} // namespace
} // namespace quorvel
