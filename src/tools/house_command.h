// "quorvel house": the house player's settings and record, and the sysop's
// changes to it (house/house_admin.h).
#pragma once

#include <string>
#include <vector>

#include "tools/commands.h"

namespace quorvel::tools {

extern const char* const k_house_usage;

int run_house(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output);

} // namespace quorvel::tools
