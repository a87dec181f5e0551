// A new data file on file systems that lack one of the two ways of putting
// a complete file under its name: strace makes the calls of the missing way
// fail as such a file system does, and the log-on notices, which make a
// missing file, must still leave a whole file under its name and nothing
// else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "support/door_setup.h"
#include "support/file_check.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(NewFile, IsMadeWithoutHardLinksAndWithoutARenameThatRefusesToReplace) {
    if (!strace_can_trace()) GTEST_SKIP() << "strace cannot trace here";
    struct Case {
        const char* what;
        const char* inject; // the failing calls, for strace
    };
    for (const Case c : {Case {"no hard links (as on FAT)", "inject=link,linkat:error=EPERM"},
                         Case {"no rename that refuses to replace (as on NFS)", "inject=renameat2:error=EINVAL"}}) {
        TempDir dir;
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        dir.write("chain.txt", chain_text(Caller {}));
        Pty console;
        ProgramProcess notices(dir.file("quorvel"), {"-M", dir.file("chain.txt")}, console, {},
                               {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=link,linkat,renameat2", "-e",
                                c.inject});
        EXPECT_EQ(notices.wait(20000), 0) << c.what;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> {"QUORVEL.DAT", "chain.txt", "quorvel"})) << c.what;
        const std::string file = dir.read("QUORVEL.DAT");
        EXPECT_EQ(file.size(), 128u) << c.what;
        EXPECT_EQ(file_problems(file), std::vector<std::string> {}) << c.what;
    }
}

} // namespace
} // namespace quorvel
