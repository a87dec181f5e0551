// The pause calibration stored in a new file's header, and the blink pause
// it times.
#include <gtest/gtest.h>

#include "data_file_fixture.h"
#include "terminal/pause.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;

using Pause = DataFileTest;

TEST_F(Pause, CalibrationStoresThePollsPerSecondInRecordZero) {
    open(FileBuilder {});
    fake.polls_per_second = 777777;
    terminal::calibrate_pause();
    EXPECT_EQ(visit_store().header().loops_per_second, 777777u);
    EXPECT_EQ(record_at<HeaderRecord>(data_file(), 0).loops_per_second, 777777u);
}

TEST_F(Pause, TheBlinkLastsTheCallersDelayInTenthsOfASecond) {
    struct Case {
        int blink_delay;
        std::uint32_t loops_per_second;
        std::int64_t slept_ms;
    };
    const Case cases[] = {
        {15, 2000000, 1500},
        {1, 3000, 100},
        {0, 2000000, 0},
        {15, 0, 0},   // never calibrated
        {-4, 2000000, 0},
        {1, 5, 0},    // too few polls for a tenth of a second
    };
    for (const auto& c : cases) {
        visit.caller_record.blink_delay = static_cast<std::int16_t>(c.blink_delay);
        visit_store().header().loops_per_second = c.loops_per_second;
        const std::int64_t start = fake.mono_ms;
        terminal::blink_pause();
        EXPECT_EQ(fake.mono_ms - start, c.slept_ms) << c.blink_delay << " at " << c.loops_per_second;
    }
}

} // namespace
} // namespace quorvel
