// The sysop's shell commands, run as "quorvel <command> [options]" instead
// of a visit: check, repair, backup, dump, export, log, site, house, league and engine. Every command takes the
// program's directory from --dir DIR, else QUORVEL_DIR, else the program's
// own path, and none touches a data file that a visit holds.
#pragma once

#include <string>
#include <vector>

#include "tools/tool_output.h"

namespace quorvel::tools {

// The first argument names a command of the sysop's.
bool is_tool_command(const std::string& word);

// The commands' names in the order of their usage, joined by '|'.
std::string command_names();

// What a word that is neither a command nor a door file gets: the word and
// the usage of every command.
std::string unknown_command_text(const std::string& word);

// Runs the command in `words` (its name first) and returns its exit code:
// 0 done or sound, 1 damaged, 2 a command line or file that cannot be used,
// 3 busy.
int run_tool(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output);

// run_tool for the command line, its output printed, the process ended
// with its code.
[[noreturn]] void run_tool_command(int argc, const char* const* argv);

} // namespace quorvel::tools
