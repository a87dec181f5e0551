// Signals sent to a visit from outside: every one whose default would end
// the process ends the visit as a lost caller does (exit code 100), with the
// sysop's terminal and the caller's line given back as they were.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "datafile/data_file_fixture.h"
#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(Signals, EverySignalThatWouldEndTheProcessEndsTheVisitInOrder) {
    const int signals[] = {SIGHUP,  SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,    SIGPROF,
                           SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS,   SIGSEGV,      SIGBUS,
                           SIGFPE,  SIGILL,  SIGTRAP, SIGABRT, SIGRTMIN,  SIGRTMAX, SIGRTMIN + 5};
    for (const int number : signals) {
        SCOPED_TRACE(std::string(sigabbrev_np(number) ? sigabbrev_np(number) : "RT") + " " +
                     std::to_string(number));
        TempDir dir;
        prepare_notice_visit(dir);
        dir.write("QUORVEL.DAT", bytes_of(default_header()));
        Pty console;
        Pty line;
        make_raw(line.slave());
        const std::string console_mode = terminal_mode(console.slave());
        const std::string line_mode = terminal_mode(line.slave());
        ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                               {{"QUORVEL_COM1", line.slave_name()}});
        line.read_until("Spacebar to continue");
        ASSERT_NE(terminal_mode(console.slave()), console_mode) << "the visit has the console in raw mode";

        program.signal(number);
        EXPECT_EQ(program.wait(), 100);
        line.drain();
        EXPECT_NE(line.received().find("QUORVEL: lost carrier, exiting"), std::string::npos);
        EXPECT_EQ(terminal_mode(console.slave()), console_mode);
        EXPECT_EQ(terminal_mode(line.slave()), line_mode);
        expect_file_sound(dir);
    }
}

} // namespace
} // namespace quorvel
