// "quorvel engine": the engine on the command line. Each line of input is
// a position (the value of a PDN FEN tag); each answer is one line, written
// at once: the move in numeric notation, the score for the side to move in
// hundredths of a man, and "depth N nodes N ms N"; "none" when the side to
// move has no legal move, "error: " and the reason for a line that is no
// position.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/search.h"
#include "tools/commands.h"

namespace quorvel::tools {

struct EnginePlay {
    engine::SearchLimits limits = engine::level_limits(engine::k_top_level);
    int level = engine::k_top_level;
};

// The answer to one line, without its line feed.
std::string engine_answer(const std::string& line, const EnginePlay& play);

// Answers every line that `read_line` gives until it gives no more; returns
// the exit code, 0.
int run_engine(const EnginePlay& play, const std::function<bool(std::string&)>& read_line,
               const std::function<void(const std::string&)>& write);

// The command's usage after "quorvel engine".
inline constexpr const char* k_engine_arguments = "[--level N | --depth N | --movetime MS | --nodes N]";

// "engine [options]" (words[0] is "engine"): the lines of standard input
// answered on standard output; a wrong option is exit code 2 with the usage.
int run_engine_command(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output);

} // namespace quorvel::tools
