// The whole data file as one document: the settings, every player with his
// statistics and slots, every challenge, every game with its players,
// state, result, board and moves in numeric notation, and the notes. The
// text form and the JSON form print the same document, made and printed a
// record at a time.
#pragma once

#include "tools/data_image.h"
#include "tools/league_view.h"
#include "tools/tool_output.h"

namespace quorvel::tools {

// Writes the dump to `output` record by record: JSON, one document
// indented by two a level, or indented lines of "name: value" with strings
// in double quotes and \" \\ and \xNN for control bytes.
// With the board's league, each league game gets its part and the league
// its section at the end.
void write_dump(const DataImage& image, bool json, ToolOutput& output, const LeagueView* league = nullptr);

} // namespace quorvel::tools
