#include "tools/runs_in_order.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/workers.h"

namespace quorvel::tools {

namespace {

constexpr std::size_t k_makers = 8;

} // namespace

void write_in_runs(std::size_t count, std::size_t run_items, ToolOutput& output,
                   const std::function<void(std::string& text, std::size_t item)>& append) {
    const std::size_t runs = (count + run_items - 1) / run_items;
    std::vector<std::string> made(runs);
    std::vector<bool> finished(runs, false);
    std::size_t next = 0;  // the first run not yet handed on
    bool handing = false;  // a thread is handing runs on, outside the lock
    std::mutex handing_on;
    const auto make_run = [&](std::size_t run) {
        std::string text;
        const std::size_t end = std::min(count, (run + 1) * run_items);
        for (std::size_t i = run * run_items; i < end; ++i) append(text, i);
        std::unique_lock<std::mutex> hold(handing_on);
        made[run] = std::move(text);
        finished[run] = true;
        // One thread at a time hands on, and makes no run meanwhile; the
        // others go on making theirs.
        if (handing) return true;
        handing = true;
        while (next < runs && finished[next]) {
            std::string piece = std::move(made[next++]);
            hold.unlock();
            if (output.out.empty())
                output.out = std::move(piece);
            else
                output.out += piece;
            output.appended();
            hold.lock();
        }
        handing = false;
        return true;
    };
    platform::run_on_threads(runs, std::min(k_makers, platform::processor_count()), make_run);
}

} // namespace quorvel::tools
