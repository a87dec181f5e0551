// Work spread over threads: each index runs once whatever the number of
// threads, and a job that fails or throws stops the handing out of the
// rest; the exception reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/workers.h"

namespace quorvel {
namespace {

// The other jobs of a run in which job `failing` fails: each waits until
// that one has run and then takes a while, so that however the threads are
// scheduled, the rest cannot all be done before the failure is seen.
void after(const std::atomic<bool>& failed) {
    while (!failed) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

TEST(RunOnThreads, EachIndexRunsOnceOnAsManyThreadsAsAsked) {
    for (const std::size_t threads : {1, 8, 200}) {
        std::vector<std::atomic<int>> runs(1000);
        EXPECT_TRUE(platform::run_on_threads(runs.size(), threads, [&](std::size_t i) { return ++runs[i] > 0; }));
        for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << i << " on " << threads << " threads";
    }
    EXPECT_TRUE(platform::run_on_threads(0, 8, [](std::size_t) { return false; })) << "nothing to run, nothing failed";
}

TEST(RunOnThreads, AFailedJobStopsTheIndicesNotYetTaken) {
    std::vector<std::size_t> taken;
    EXPECT_FALSE(platform::run_on_threads(100, 1, [&](std::size_t i) {
        taken.push_back(i);
        return i != 10;
    }));
    EXPECT_EQ(taken.size(), 11u) << "one thread takes them in order and stops at the failure";

    std::atomic<std::size_t> runs {0};
    std::atomic<bool> failed {false};
    EXPECT_FALSE(platform::run_on_threads(100000, 8, [&](std::size_t i) {
        ++runs;
        if (i == 0) return !(failed = true);
        after(failed);
        return true;
    }));
    EXPECT_LT(runs, 100000u);
}

TEST(RunOnThreads, AnExceptionOfAnyThreadGoesOnFromTheCallers) {
    std::atomic<std::size_t> runs {0};
    std::atomic<bool> failed {false};
    EXPECT_THROW(platform::run_on_threads(100000, 8,
                                          [&](std::size_t i) {
                                              ++runs;
                                              if (i == 3) {
                                                  failed = true;
                                                  throw std::runtime_error("job 3");
                                              }
                                              after(failed);
                                              return true;
                                          }),
                 std::runtime_error);
    EXPECT_LT(runs, 100000u) << "the others stopped";
}

} // namespace
} // namespace quorvel
