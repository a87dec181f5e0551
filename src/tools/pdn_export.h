// The games of an export written as PDN, on a few threads at once, into the
// command's output in the order asked for.
#pragma once

#include <string>
#include <vector>

#include "tools/data_image.h"
#include "tools/player_names.h"
#include "tools/tool_output.h"

namespace quorvel::tools {

struct ExportedGame {
    int record = 0;    // the game record
    std::string event;  // the Event tag's text, "" for the usual one
    std::string ending; // why a draw came that no one agreed to, "" for the usual comment
};

// Each game as pdn_game writes it, appended to `output` in the order of
// `games` and handed on as it gathers.
void write_pdn_games(const DataImage& image, const PlayerNames& names, const std::vector<ExportedGame>& games,
                     const std::string& site, ToolOutput& output);

} // namespace quorvel::tools
