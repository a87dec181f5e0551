// Two copies of the built program on one data file: while the file is held,
// a second copy tells its caller and the local screen that it waits, then
// that the game is busy, and ends with 0, leaving the file as it was; once
// the file is free again within the wait, the visit goes on. The sysop's
// commands keep out of a held file too, and a visit that waited while a
// repair put a new file in place plays on the new one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/records.h"
#include "datafile/data_file_fixture.h"
#include "support/door_setup.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;

class Busy : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        dir.write("chain.txt", chain_text(Caller {}));
        dir.write("QUORVEL.DAT", bytes_of(default_header())); // the header alone
        held = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    }
    void TearDown() override {
        if (held >= 0) ::close(held);
    }

    TempDir dir;
    int held = -1; // the other node's hold on the file
};

TEST_F(Busy, ASecondCopyWaitsThenSaysTheGameIsBusy) {
    Caller caller;
    caller.remote = 1;
    caller.com_port = 1;
    dir.write("chain.txt", chain_text(caller));
    Pty console;
    Pty line;
    make_raw(line.slave());
    const std::string mode_before = terminal_mode(console.slave());
    // Its clock runs a hundred times as fast: the ten seconds it waits, a
    // dot for each, take a tenth of one.
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                           {{"QUORVEL_COM1", line.slave_name()},
                            {"LD_PRELOAD", QUORVEL_LIBFAKETIME},
                            {"FAKETIME", "+0 x100"}});
    EXPECT_EQ(program.wait(15000), 0);
    console.drain();
    line.drain();

    for (Pty* side : {&line, &console}) {
        Screen screen(25, 80);
        screen.feed(side->received());
        const int waiting = screen.find_row("Waiting for another node to finish with Quorvel " + std::string(10, '.'));
        const int row = screen.find_row("Quorvel is being played on another node.");
        ASSERT_NE(waiting, 0) << screen.dump();
        ASSERT_GT(row, waiting) << screen.dump();
        EXPECT_EQ(screen.row(row + 1), "Please try again in a few minutes.");
    }
    EXPECT_EQ(dir.read("QUORVEL.DAT"), bytes_of(default_header()));
    EXPECT_EQ(terminal_mode(console.slave()), mode_before);
}

TEST_F(Busy, AFileFreedWithinTheWaitLetsTheVisitGoOn) {
    Pty console;
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console);
    EXPECT_EQ(program.wait(1500), -1);
    ::close(held);
    held = -1;
    console.read_until("\x1b[2J", 5000); // the visit's first screen
    program.signal(SIGTERM);
    program.wait(10000);
    EXPECT_NE(console.received().find("\x1b[2J"), std::string::npos) << console.received();
    EXPECT_EQ(console.received().find("being played on another node"), std::string::npos);
    expect_file_sound(dir);
}

TEST_F(Busy, TheSysopsCommandsSayBusyAndExitWith3) {
    // Each waits two seconds of a clock that runs a hundred times as fast.
    const std::string fast_clock = std::string("LD_PRELOAD=") + QUORVEL_LIBFAKETIME + " FAKETIME='+0 x100'";
    for (const char* command : {"check", "repair", "dump", "dump --json", "export", "league sync", "league status",
                                "league create SPRING27 --address 21:1/100 --tag HUB", "house", "house add", "house remove"}) {
        std::string output;
        EXPECT_EQ(run_sysop_command(dir, command, output, fast_clock), 3) << command << "\n" << output;
        EXPECT_NE(output.find("busy"), std::string::npos) << command << "\n" << output;
        EXPECT_EQ(dir.read("QUORVEL.DAT"), bytes_of(default_header()));
    }
}

TEST_F(Busy, AVisitThatWaitedWhileARepairReplacedTheFilePlaysOnTheNewOne) {
    Pty console;
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console);
    EXPECT_EQ(program.wait(1500), -1);
    HeaderRecord repaired = default_header();
    repaired.daily_minutes = 45;
    dir.write("QUORVEL.new", bytes_of(repaired));
    std::filesystem::rename(dir.file("QUORVEL.new"), dir.file("QUORVEL.DAT"));
    ::close(held); // the repair ends
    held = -1;
    console.read_until("\x1b[2J", 5000);
    program.signal(SIGTERM);
    program.wait(10000);
    const std::string file = dir.read("QUORVEL.DAT");
    ASSERT_EQ(file.size(), 2u * k_record_size) << "the caller's new record is in the new file";
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).daily_minutes, 45);
    EXPECT_EQ(record_at<PlayerRecord>(file, 1).user_number, 1);
    expect_file_sound(dir);
}

} // namespace
} // namespace quorvel
