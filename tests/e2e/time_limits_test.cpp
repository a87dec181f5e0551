// The time watches of a real visit, with the clock sped up by libfaketime:
// an idle caller is warned with bells and put off the line, and a caller
// without minutes left is told so and sent back to the board.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

// The program under libfaketime, a hundred times faster than the wall
// clock. Preloaded directly: the faketime wrapper's shared semaphore, named
// by its process id, collides with those that earlier runs left behind.
const std::map<std::string, std::string> k_fast_clock = {
    {"LD_PRELOAD", QUORVEL_LIBFAKETIME}, {"FAKETIME", "+0 x100"}};

class TimeLimits : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel")); }

    // A known caller (user 1, security 10) on COM1; ends at the program's
    // exit and gives its code.
    int run(const std::string& seconds_left, const std::string& wanted) {
        FileBuilder file;
        file.add(make_player(1, "Ann"));
        dir.write("QUORVEL.DAT", file.bytes());
        Caller caller;
        caller.name = "Ann";
        caller.security = 10;
        caller.remote = 1;
        caller.com_port = 1;
        caller.seconds_left = seconds_left;
        dir.write("chain.txt", chain_text(caller));
        make_raw(line.slave());
        std::map<std::string, std::string> environment = k_fast_clock;
        environment["QUORVEL_COM1"] = line.slave_name();
        ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console, environment);
        line.read_until(wanted, 20000);
        const int code = program.wait(20000);
        expect_file_sound(dir);
        return code;
    }

    TempDir dir;
    Pty console;
    Pty line;
};

TEST_F(TimeLimits, AnIdleCallerHearsBellsAndIsPutOffTheLine) {
    EXPECT_EQ(run("3600", "time-out, exiting"), 100);
    const std::string& sent = line.received();
    std::size_t menu = sent.find("Your Selection ?");
    std::size_t end = sent.find("\r\n\r\n\r\nQUORVEL: time-out, exiting\r\n\r\n\r\n");
    ASSERT_NE(menu, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(sent.find('\a', menu), std::string::npos) << "bells before the end";
    PlayerRecord ann = record_at<PlayerRecord>(dir.read("QUORVEL.DAT"), 1);
    EXPECT_GE(ann.minutes_today, 5) << "the idle minutes are charged";
}

TEST_F(TimeLimits, ACallerWithoutMinutesIsToldAndSentBack) {
    EXPECT_EQ(run("59", "Your time has run out"), 0);
    Screen caller;
    caller.feed(line.received());
    EXPECT_NE(caller.find_row("Your time has run out"), 0) << caller.dump();
}

} // namespace
} // namespace quorvel
