// The built program's league commands run from a shell, as a sysop, cron or
// binkd's exec line runs them, with standard output and error apart.
#pragma once

#include <functional>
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

// `league sync` of `board` killed with SIGKILL before its nth change of the
// file system, for n = 1, 2, ... until a run is not killed (and succeeds),
// each on the files that `root` holds now; `after` runs after each kill,
// given "killed at n". The number of kills.
int sync_killed_at_each_change(const std::string& root, const std::string& board,
                               const std::function<void(const std::string& where)>& after);

} // namespace quorvel::testing
