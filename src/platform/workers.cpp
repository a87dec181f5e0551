// Work spread over threads, with std::thread.
#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvel::platform {

std::size_t processor_count() { return std::max(1u, std::thread::hardware_concurrency()); }

bool run_on_threads(std::size_t count, std::size_t threads, const std::function<bool(std::size_t)>& job) {
    std::atomic<std::size_t> next {0};
    std::atomic<bool> all_done {true};
    std::mutex thrown_mutex;
    std::exception_ptr thrown; // the first exception of a job, thrown again in the caller
    auto take_turns = [&] {
        try {
            for (std::size_t i; all_done && (i = next++) < count;)
                if (!job(i)) all_done = false;
        } catch (...) {
            all_done = false;
            const std::lock_guard<std::mutex> hold(thrown_mutex);
            if (!thrown) thrown = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < std::min(threads, count); ++t) helpers.emplace_back(take_turns);
    } catch (const std::system_error&) {
        // No more threads to be had: those there are, this one included, do it all.
    }
    take_turns();
    for (std::thread& helper : helpers) helper.join();
    if (thrown) std::rethrow_exception(thrown);
    return all_done;
}

} // namespace quorvel::platform
