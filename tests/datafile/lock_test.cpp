// One visit at a time: a visit waits for a data file that another copy of
// the program holds, then says so and ends with 0 having changed nothing.
// The log-on notices need no visit lock: they wait only for an action that
// is writing, and stay silent when it goes on too long.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

#include "data_file_fixture.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

const std::string k_waiting = "\r\n\r\nWaiting for another node to finish with Quorvel .";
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

// The action lock as another copy takes it: F_WRLCK while its action
// writes, F_RDLCK while its log-on notices read.
bool take_action_lock(int fd, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = k_action_lock_offset;
    range.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

class ActionHolder {
public:
    ActionHolder(const std::string& path, short type) : fd_(::open(path.c_str(), O_RDWR)) {
        EXPECT_TRUE(take_action_lock(fd_, type));
    }
    ~ActionHolder() { ::close(fd_); }

private:
    int fd_;
};

using OneVisitAtATime = DataFileTest;

TEST_F(OneVisitAtATime, AVisitWaitsTenSecondsForTheFileThenGivesUp) {
    // The caller on the line and the sysop at the console both see the wait
    // and the notice; the line is the one the header's base address names.
    struct Case {
        const char* what;
        int remote;
        bool on_line;
    };
    FileBuilder file;
    file.header.comm_base = 0x2F8;
    file.header.comm_irq = 3;
    file.add(make_player(1, "Sysop"));
    dir.write("QUORVEL.DAT", file.bytes());
    for (const Case c : {Case {"local caller", 0, false}, Case {"caller on COM1", 1, true}}) {
        for (int operation : {LOCK_EX, LOCK_SH}) {
            SCOPED_TRACE(c.what);
            Holder other(dir.file("QUORVEL.DAT"), operation);
            FakePlatform visitor;
            Caller caller;
            caller.remote = c.remote;
            caller.com_port = 1;
            const std::int64_t start = visitor.mono_ms;
            EXPECT_EQ(run_visit(visitor, dir, caller), 0);
            EXPECT_GE(visitor.mono_ms - start, 10000);
            EXPECT_LT(visitor.mono_ms - start, 10500);
            EXPECT_PRED2(contains, visitor.console_output, k_waiting);
            EXPECT_PRED2(contains, visitor.console_output, k_busy);
            EXPECT_EQ(visitor.line_output, c.on_line ? visitor.console_output : "");
            if (c.on_line) {
                EXPECT_EQ(visitor.opened_line.io_port, 0x2F8u);
            }
            EXPECT_FALSE(visitor.console_raw) << "the console is given back";
            EXPECT_FALSE(visitor.line_is_open);
            EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes());
        }
    }
}

TEST_F(OneVisitAtATime, AFileFreedDuringTheWaitLetsTheCallerIn) {
    FileBuilder file;
    file.add(make_player(1, "Sysop"));
    dir.write("QUORVEL.DAT", file.bytes());
    auto other = std::make_unique<Holder>(dir.file("QUORVEL.DAT"), LOCK_EX);
    FakePlatform visitor;
    visitor.on_sleep = [&] {
        if (visitor.mono_ms - 1000000 >= 3000) other.reset(); // the other node quits after 3 seconds
    };
    Caller caller;
    caller.remote = 1;
    caller.com_port = 1;
    visitor.type_on_line("Q");
    EXPECT_EQ(run_visit(visitor, dir, caller), 0);
    EXPECT_PRED2(contains, visitor.line_output, k_waiting);
    EXPECT_FALSE(contains(visitor.line_output, "being played on another node"));
    EXPECT_TRUE(contains(visitor.line_output, "Q  Quit to BBS")) << "the visit went on to the main menu";
    EXPECT_FALSE(visitor.line_is_open);
}

TEST_F(OneVisitAtATime, TheNoticesWaitOnlyForAnActionThatWrites) {
    struct Case {
        const char* what;
        int flock_held;      // the other copy's visit lock, or 0
        short action_held;   // the other copy's action lock, or F_UNLCK
        bool opened;
        std::int64_t waited_at_least;
    };
    dir.write("QUORVEL.DAT", bytes_of(default_header()));
    for (const Case c : {Case {"a visit between actions", LOCK_EX, F_UNLCK, true, 0},
                         Case {"other notices reading", 0, F_RDLCK, true, 0},
                         Case {"an action writing", LOCK_EX, F_WRLCK, false, 2000}}) {
        const int other = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDWR);
        if (c.flock_held) {
            EXPECT_EQ(flock(other, c.flock_held | LOCK_NB), 0);
        }
        if (c.action_held != F_UNLCK) {
            EXPECT_TRUE(take_action_lock(other, c.action_held));
        }
        fake.console_output.clear();
        const std::int64_t start = fake.mono_ms;
        EXPECT_EQ(door::open_visit_store(Access::notices), c.opened) << c.what;
        EXPECT_GE(fake.mono_ms - start, c.waited_at_least) << c.what;
        EXPECT_LT(fake.mono_ms - start, c.waited_at_least + 500) << c.what;
        EXPECT_EQ(fake.console_output, "") << "the notices print nothing";
        visit_store().close();
        ::close(other);
    }
}

TEST_F(OneVisitAtATime, TheFileIsHeldFromOpenToClose) {
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
    const int other = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0) << "a new file is held from the start";
    visit_store().close();
    EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    ::close(other);

    ASSERT_EQ(run([] { door::open_visit_store(Access::notices); }), -1);
    const int visit_copy = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDWR);
    EXPECT_EQ(flock(visit_copy, LOCK_EX | LOCK_NB), 0) << "the notices let a visit in";
    EXPECT_FALSE(take_action_lock(visit_copy, F_WRLCK)) << "but no action writes while they read";
    EXPECT_TRUE(take_action_lock(visit_copy, F_RDLCK));
    visit_store().close();
    EXPECT_TRUE(take_action_lock(visit_copy, F_WRLCK));
    ::close(visit_copy);
}

TEST_F(OneVisitAtATime, AnActionWaitsForTheNoticesReading) {
    FileBuilder file;
    file.add(make_player(1, "Sysop"));
    open(file);
    ActionHolder notices(dir.file("QUORVEL.DAT"), F_RDLCK);
    PlayerRecord player;
    visit_store().read(1, player);
    player.games_won = 5;
    visit_store().write(1, player);
    const std::int64_t start = fake.mono_ms;
    EXPECT_EQ(run([] { visit_store().commit(); }), 1) << "it waits 10 seconds, then gives up";
    EXPECT_GE(fake.mono_ms - start, 10000);
    EXPECT_PRED2(contains, fake.console_output, shown("Unable to update data file"));
    EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes());
}

} // namespace
} // namespace quorvel
