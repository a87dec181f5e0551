// The visit's time: its limit from the daily allowance and the board's
// seconds, the minutes left, and the minutes charged at the end.
#include <gtest/gtest.h>

#include <ctime>

#include "session/visit.h"
#include "support/visit_fixture.h"
#include "terminal/terminal.h"
#include "terminal/time_limits.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace terminal;

// Noon of a local calendar day.
std::int64_t local_noon(int year, int month, int day) {
    // std::tm counts years from 1900 and months from 0, so December 2025 is 125 and 11. A tm_isdst
    // of -1 lets mktime find out whether summer time holds on that day. Noon leaves room to go
    // back a few hours within the same date.
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

class TimeLimits : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        // Set before open_visit, so that the visit already opens on the date the tests reckon
        // with.
        fake.wall = local_noon(2025, 12, 22);
        open_visit();
    }
};

// A minute is taken off when it has fully passed: after 59 seconds 10 are left, after 60 seconds
// 9.
TEST_F(TimeLimits, MinutesLeftCountWholeMinutesAndNeverGoBelowZero) {
    terminal::state().visit_minutes = 10;
    terminal::state().visit_start_ms = fake.mono_ms;
    fake.advance(59000);
    EXPECT_EQ(minutes_left(), 10);
    fake.advance(1000);
    EXPECT_EQ(minutes_left(), 9);
    terminal::state().visit_minutes = -10;
    EXPECT_EQ(minutes_left(), 0);
}

// The limit is the smaller of the day's rest and the board's whole minutes: 30 - 25 = 5 against
// 3600 / 60 = 60 gives 5, and 90.5 seconds give 1. Minutes used count only when last_on falls on
// today's full date, year included; otherwise the stored count goes back to 0. An overdrawn day
// stays negative, 30 - 40 = -10.
TEST_F(TimeLimits, TheLimitIsTheDailyRestCappedByTheBoardsSeconds) {
    const std::int64_t today = local_noon(2025, 12, 22);
    struct Case {
        const char* what;
        int daily, used;
        std::int64_t last_on;
        double seconds_left;
        int visit_minutes, minutes_today;
    };
    const Case cases[] = {
        {"25 of 30 used today", 30, 25, today - 3 * 3600, 3600, 5, 25},
        {"the first visit of a new day", 30, 25, local_noon(2025, 12, 21), 3600, 30, 0},
        {"the same day of another year", 30, 25, local_noon(2024, 12, 22), 3600, 30, 0},
        {"90.5 seconds left on the board", 30, 0, today, 90.5, 1, 0},
        {"59 seconds left on the board", 30, 0, today, 59, 0, 0},
        {"more used than the day allows", 30, 40, today, 3600, -10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visit_store().header().daily_minutes = static_cast<std::int16_t>(c.daily);
        visit.caller_record.minutes_today = static_cast<std::int16_t>(c.used);
        visit.caller_record.last_on = static_cast<StoredTime>(c.last_on);
        visit.door.seconds_left = c.seconds_left;
        compute_visit_limit();
        EXPECT_EQ(terminal::state().visit_minutes, c.visit_minutes);
        EXPECT_EQ(stored_player(visit.caller_record.record_number).minutes_today, c.minutes_today);
    }
}

// Half a minute rounds up: 29 seconds cost nothing, 30 cost 1 minute, 89 still 1 and 90 cost 2.
// The charge is added to the day's count, so each turn starts again from 3.
TEST_F(TimeLimits, AVisitIsChargedToTheNearestMinute) {
    struct Case {
        std::int64_t visit_ms;
        int charged;
    };
    for (const Case c : {Case {29000, 0}, Case {30000, 1}, Case {89000, 1}, Case {90000, 2}}) {
        visit.caller_record.minutes_today = 3;
        terminal::state().visit_start_ms = fake.mono_ms;
        fake.advance(c.visit_ms);
        charge_visit_time();
        const PlayerRecord stored = stored_player(visit.caller_record.record_number);
        EXPECT_EQ(stored.minutes_today, 3 + c.charged) << c.visit_ms << " ms";
        EXPECT_EQ(stored.last_on, static_cast<StoredTime>(fake.wall));
    }
}

// The wall clock leaps 3 hours while 30 seconds pass on the monotonic clock. Were the charge taken
// from the wall clock, it would be about 180 minutes; from the monotonic one it is 1.
TEST_F(TimeLimits, AWallClockThatJumpsChargesOnlyTheTimeSpent) {
    visit.caller_record.minutes_today = 0;
    terminal::state().visit_start_ms = fake.mono_ms;
    fake.wall += 3 * 3600;
    fake.advance(30000);
    charge_visit_time();
    EXPECT_EQ(stored_player(visit.caller_record.record_number).minutes_today, 1);
}

} // namespace
} // namespace quorvel
