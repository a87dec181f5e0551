// Signals sent to a visit from outside: every one whose default would end
// the process ends the visit as a lost caller does (exit code 100), with the
// sysop's terminal and the caller's line given back as they were.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "datafile/data_file_fixture.h"
#include "support/door_setup.h"
#include "support/line_visit.h"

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
        LineVisit visit(dir, Caller {});
        ASSERT_TRUE(visit.wait_for("Spacebar to continue"));
        ASSERT_NE(terminal_mode(visit.console().slave()), visit.console_mode_at_start())
            << "the visit has the console in raw mode";

        visit.program().signal(number);
        EXPECT_EQ(visit.end(), 100);
        EXPECT_NE(visit.received().find("QUORVEL: lost carrier, exiting"), std::string::npos);
        EXPECT_EQ(terminal_mode(visit.console().slave()), visit.console_mode_at_start());
        EXPECT_EQ(terminal_mode(visit.line_pty().slave()), visit.line_mode_at_start());
        expect_file_sound(dir);
    }
}

} // namespace
} // namespace quorvel
