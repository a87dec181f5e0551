// Work spread over threads, with std::thread.
#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvel::platform {

std::size_t processor_count() { return std::max(1u, std::thread::hardware_concurrency()); }

bool run_on_threads(std::size_t count, std::size_t threads, const std::function<bool(std::size_t)>& job) {
    std::atomic<std::size_t> next {0};
    std::atomic<bool> all_done {true};
    auto take_turns = [&] {
        for (std::size_t i; all_done && (i = next++) < count;)
            if (!job(i)) all_done = false;
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < std::min(threads, count); ++t) helpers.emplace_back(take_turns);
    } catch (const std::system_error&) {
        // No more threads to be had: those there are, this one included, do it all.
    }
    take_turns();
    for (std::thread& helper : helpers) helper.join();
    return all_done;
}

} // namespace quorvel::platform
