// The built program's league commands run from a shell, as a sysop, cron or
// binkd's exec line runs them, with standard output and error apart.
#pragma once

#include <string>

namespace quorvel::testing {

struct CommandRun {
    int code = -1; // 128 + the signal for a program killed by one
    std::string out;
    std::string err;
};

// "quorvel <words> --dir <directory>", with `environment` ("NAME=value ...")
// before it.
CommandRun run_quorvel(const std::string& words, const std::string& directory, const std::string& environment = "");

} // namespace quorvel::testing
