// "quorvel league ...": the sysop's commands of the league, with the data
// file's visit lock held as the other commands hold it.
#pragma once

#include <string>
#include <vector>

#include "tools/commands.h"

namespace quorvel::tools {

// The usage lines of the league's commands.
extern const char* const k_league_usage;

// Runs "league <command> ..." (words[0] is "league") and returns its exit
// code.
int run_league(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output);

} // namespace quorvel::tools
