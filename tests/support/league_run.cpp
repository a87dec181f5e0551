// Runs the program through sh, its two outputs in temporary files.
#include "support/league_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/visit_run.h"

namespace quorvel::testing {

namespace {

// The shell exits with 128 plus the signal's number when its command dies of one, so SIGKILL shows
// as 128 + 9 = 137.
constexpr int k_killed = 128 + SIGKILL;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Empties `to` first, so that files left by an earlier run do not survive the copy; the directory
// itself stays.
void copy_tree(const std::string& from, const std::string& to) {
    for (const auto& entry : std::filesystem::directory_iterator(to)) std::filesystem::remove_all(entry.path());
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

} // namespace

CommandRun run_quorvel(const std::string& words, const std::string& directory, const std::string& environment) {
    TempDir outputs;
    // `environment` and `words` stand unquoted so that the shell splits them into several; the
    // directory is quoted, so it may hold blanks but no single quote.
    const std::string command = "env " + environment + " " + QUORVEL_BINARY + " " + words + " --dir '" + directory +
                                "' > '" + outputs.file("out") + "' 2> '" + outputs.file("err") + "'";
    const int status = std::system(command.c_str());
    CommandRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = contents(outputs.file("out"));
    run.err = contents(outputs.file("err"));
    return run;
}

int sync_killed_at_each_change(const std::string& root, const std::string& board,
                               const std::function<void(const std::string& where)>& after) {
    TempDir start;
    copy_tree(root, start.path());
    int kills = 0;
    // Each round starts from the saved files, so `after` may change them freely. If a sync makes 5
    // changes, runs 1 to 5 are killed, the sixth ends with 0, and 5 is returned.
    for (int n = 1;; ++n) {
        copy_tree(start.path(), root);
        const std::string where = "killed at " + std::to_string(n);
        const CommandRun killed = run_quorvel("league sync", board, "QUORVEL_KILL_AT=" + std::to_string(n));
        if (killed.code != k_killed) {
            EXPECT_EQ(killed.code, 0) << where << "\n" << killed.err;
            return kills;
        }
        ++kills;
        after(where);
    }
}

} // namespace quorvel::testing
