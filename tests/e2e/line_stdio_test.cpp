// A visit with the caller on standard input and output (QUORVEL_LINE=stdio):
// the caller gets the screens and no local console writes among them, keys
// typed before the door started are dropped; a hang-up or a termination
// signal ends the visit with 100.
#include <gtest/gtest.h>

#include <signal.h>

#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

class LineStdio : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_notice_visit(dir);
        caller_mode = terminal_mode(caller.slave());
    }
    ProgramProcess start() {
        return ProgramProcess(dir.file("quorvel"), {dir.file("chain.txt")}, caller, {{"QUORVEL_LINE", "stdio"}});
    }
    TempDir dir;
    Pty caller; // the program's standard input and output
    std::string caller_mode;
};

TEST_F(LineStdio, TheCallerGetsTheScreensAloneAndAHangUpEndsTheVisit) {
    ProgramProcess program = start();
    caller.read_until("Spacebar to continue");
    caller.drain(300);
    Screen screen(25, 80);
    screen.feed(caller.received());
    EXPECT_TRUE(screen.find_row("A file error has occurred!")) << screen.dump();
    EXPECT_EQ(screen.row(25), "") << "no status line: there is no local console";
    const std::string& bytes = caller.received();
    const std::string notice = "A file error has occurred!";
    EXPECT_EQ(bytes.find(notice), bytes.rfind(notice)) << "the screens reach the caller once";

    caller.close_master();
    EXPECT_EQ(program.wait(), 100);
    expect_file_sound(dir);
}

TEST_F(LineStdio, AKeyTypedBeforeTheDoorStartedDoesNotAnswerTheFirstPrompt) {
    caller.type(" ");
    ProgramProcess program = start();
    caller.read_until("Spacebar to continue");
    caller.drain(500);
    Screen screen(25, 80);
    screen.feed(caller.received());
    EXPECT_TRUE(screen.find_row("A file error has occurred!")) << screen.dump();
    caller.type(" ");
    caller.read_until("Your Selection ?");
    caller.close_master();
    EXPECT_EQ(program.wait(), 100);
}

TEST_F(LineStdio, ATerminationSignalEndsTheVisitAndRestoresTheTerminal) {
    ProgramProcess program = start();
    caller.read_until("Spacebar to continue");
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 100);
    expect_file_sound(dir);
    EXPECT_EQ(terminal_mode(caller.slave()), caller_mode);
}

} // namespace
} // namespace quorvel
