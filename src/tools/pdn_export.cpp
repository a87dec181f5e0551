// The games are made a run at a time: each thread takes the next run, makes
// its text and hands on, under a lock, every finished run that is next in
// line. A run that ends before those ahead of it waits for them, so the
// text held at once stays near a run per thread.
#include "tools/pdn_export.h"

#include <algorithm>
#include <mutex>

#include "platform/workers.h"
#include "tools/pdn.h"

namespace quorvel::tools {

namespace {

constexpr std::size_t k_run_games = 64; // some 30 KiB of text
constexpr std::size_t k_makers = 8;

} // namespace

void write_pdn_games(const DataImage& image, const PlayerNames& names, const std::vector<ExportedGame>& games,
                     const std::string& site, ToolOutput& output) {
    const std::size_t runs = (games.size() + k_run_games - 1) / k_run_games;
    std::vector<std::string> made(runs);
    std::vector<bool> finished(runs, false);
    std::size_t next = 0; // the first run not yet handed on
    std::mutex handing_on;
    const auto make_run = [&](std::size_t run) {
        std::string text;
        const std::size_t end = std::min(games.size(), (run + 1) * k_run_games);
        for (std::size_t i = run * k_run_games; i < end; ++i)
            append_pdn_game(text, image, names, games[i].record, site, games[i].event);
        const std::lock_guard<std::mutex> hold(handing_on);
        made[run] = std::move(text);
        finished[run] = true;
        for (; next < runs && finished[next]; ++next) {
            output.out += made[next];
            made[next] = std::string();
            output.appended();
        }
        return true;
    };
    platform::run_on_threads(runs, std::min(k_makers, platform::processor_count()), make_run);
}

} // namespace quorvel::tools
