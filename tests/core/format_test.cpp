// The local dates of the pages: local_date_text gives what strftime's
// "%Y-%m-%d" gives, in zones east and west and at the edges of the years it
// writes itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/format.h"

namespace quorvel {
namespace {

class LocalDate : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        had_zone = zone != nullptr;
        if (zone) saved_zone = zone;
    }
    void TearDown() override {
        if (had_zone)
            setenv("TZ", saved_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had_zone = false;
    std::string saved_zone;
};

TEST_F(LocalDate, IsWhatStrftimeMakesOfTheSameTime) {
    const std::int64_t times[] = {
        0,             // 1970, where the stored times begin
        86399,         86400,
        951782400,     // 2000-02-29
        1710054000,    // a spring change of summer time in America
        1766400000,    // the bench's players
        4294967295,    // the last stored time, in 2106
        -30610224000,  // year 1000
        253402300799,  // the last second of 9999
        253402300800,  // year 10000, five digits
        -62135596800,  // year 1
    };
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "<+14>-14", "<-1130>11:30"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const std::int64_t t : times)
            EXPECT_EQ(local_date_text(t, "none"), local_time_text(t, "%Y-%m-%d", "none")) << zone << " at " << t;
    }
}

} // namespace
} // namespace quorvel
