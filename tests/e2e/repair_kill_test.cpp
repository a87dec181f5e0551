// repair killed at each of its writes, syncs, links, unlinks and renames
// (strace kills it as the call begins): the data file is always either the
// damaged one or one that check finds sound, the backups hold what they
// held, and a repair run afterwards finishes the job.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "support/door_setup.h"
#include "tools/sample_file.h"

namespace quorvel {
namespace {

using namespace testing;

// Runs repair under strace, killed at call `when` of `call`; true when it
// ran to its end instead.
bool repair_killed_at(const TempDir& dir, const std::string& call, int when) {
    const std::string command = "strace -f -o /dev/null -e inject=" + call + ":signal=SIGKILL:when=" +
                                std::to_string(when) + " " + QUORVEL_BINARY + " repair --dir '" + dir.path() +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(RepairKilled, LeavesTheOldFileOrTheRepairedOneAndTheBackupsIntact) {
    if (!strace_can_trace()) GTEST_SKIP() << "strace cannot trace here";
    Damage broken_chain;
    for (const Damage& damage : mendable_damage())
        if (std::string(damage.name) == "a move chain that breaks") broken_chain = damage;
    const std::string damaged = damaged_bytes(broken_chain);
    const std::string last_week = "the backup of last week";

    for (const std::string call : {"pwrite64", "fsync", "link", "unlink", "rename"}) {
        bool finished = false;
        for (int when = 1; !finished && when < 50; ++when) {
            TempDir dir;
            dir.write("QUORVEL.DAT", damaged);
            dir.write("QUORVEL.BAK", last_week);
            finished = repair_killed_at(dir, call, when);
            const std::string where = call + " #" + std::to_string(when);

            const std::string now = dir.read("QUORVEL.DAT");
            std::string report;
            if (now != damaged) {
                EXPECT_EQ(run_sysop_command(dir, "check", report), 0) << where << "\n" << report;
            }
            int backups_of_last_week = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                const std::string name = entry.path().filename();
                if (!starts_with(name, "QUORVEL") || name == "QUORVEL.DAT") continue;
                const std::string held = dir.read(name);
                if (held == last_week) {
                    ++backups_of_last_week;
                } else {
                    EXPECT_EQ(held, damaged) << where << ": " << name;
                }
            }
            EXPECT_GE(backups_of_last_week, 1) << where;
            if (finished) continue;

            // Repair again, to the end: the file is then sound.
            EXPECT_EQ(run_sysop_command(dir, "repair", report), 0) << where << "\n" << report;
            EXPECT_EQ(run_sysop_command(dir, "check", report), 0) << where << "\n" << report;
        }
        EXPECT_TRUE(finished) << call << " never let repair finish";
    }
}

} // namespace
} // namespace quorvel
