// One visit at a time: a visit waits for a data file that another copy of
// the program holds, then says so and ends with 0 having changed nothing;
// the log-on notices share the file with other readers and stay silent when
// they cannot have it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "data_file_fixture.h"
#include "datafile/store.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

const std::string k_busy = "\r\n\r\nQuorvel is being played on another node.\r\n"
                           "Please try again in a few minutes.\r\n\r\n";

// Another copy of the program holding the file.
class Holder {
public:
    Holder(const std::string& path, int operation) : fd_(::open(path.c_str(), O_RDWR)) {
        EXPECT_EQ(flock(fd_, operation | LOCK_NB), 0);
    }
    ~Holder() { ::close(fd_); }

private:
    int fd_;
};

using OneVisitAtATime = DataFileTest;

TEST_F(OneVisitAtATime, AVisitWaitsTenSecondsForTheFileThenGivesUp) {
    FileBuilder file;
    file.add(make_player(1, "Sysop"));
    dir.write("QUORVEL.DAT", file.bytes());
    for (int operation : {LOCK_EX, LOCK_SH}) {
        Holder other(dir.file("QUORVEL.DAT"), operation);
        FakePlatform visitor;
        const std::int64_t start = visitor.mono_ms;
        EXPECT_EQ(run_visit(visitor, dir), 0);
        EXPECT_GE(visitor.mono_ms - start, 10000);
        EXPECT_LT(visitor.mono_ms - start, 10500);
        EXPECT_PRED2(starts_with, visitor.console_output, k_busy);
        EXPECT_FALSE(visitor.console_was_raw) << "the visit never opened";
        EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes());
    }
}

TEST_F(OneVisitAtATime, TheNoticesShareTheFileWithReadersButNotWithAVisit) {
    struct Case {
        int held; // by the other copy
        int exit_code;
        std::int64_t waited_at_least;
    };
    dir.write("QUORVEL.DAT", bytes_of(default_header()));
    for (const Case c : {Case {LOCK_SH, -1, 0}, Case {LOCK_EX, 0, 2000}}) {
        Holder other(dir.file("QUORVEL.DAT"), c.held);
        fake.console_output.clear();
        const std::int64_t start = fake.mono_ms;
        EXPECT_EQ(run([] { open_data_file(Access::notices); }), c.exit_code);
        EXPECT_GE(fake.mono_ms - start, c.waited_at_least);
        EXPECT_LT(fake.mono_ms - start, c.waited_at_least + 500);
        EXPECT_EQ(fake.console_output, "") << "the notices print nothing";
        close_data_file();
    }
}

TEST_F(OneVisitAtATime, TheFileIsHeldFromOpenToClose) {
    ASSERT_EQ(run([] { open_data_file(); }), -1);
    const int other = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0) << "a new file is held from the start";
    close_data_file();
    EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    ::close(other);

    ASSERT_EQ(run([] { open_data_file(Access::notices); }), -1);
    const int visit_copy = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDWR);
    EXPECT_NE(flock(visit_copy, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(flock(visit_copy, LOCK_SH | LOCK_NB), 0);
    ::close(visit_copy);
}

} // namespace
} // namespace quorvel
