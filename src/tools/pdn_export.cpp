/*
 * Writes the games in runs of 64: worker threads build each run's text apart, sharing the image
 * and names, and write_in_runs hands the runs on in index order.
 */
#include "tools/pdn_export.h"

#include "tools/pdn.h"
#include "tools/runs_in_order.h"

namespace quorvel::tools {

namespace {

constexpr std::size_t k_run_games = 64; // some 30 KiB of text

} // namespace

void write_pdn_games(const DataImage& image, const PlayerNames& names, const std::vector<ExportedGame>& games,
                     const std::string& site, ToolOutput& output) {
    write_in_runs(games.size(), k_run_games, output, [&](std::string& text, std::size_t i) {
        append_pdn_game(text, image, names, games[i].record, site, games[i].event, games[i].ending);
    });
}

} // namespace quorvel::tools
