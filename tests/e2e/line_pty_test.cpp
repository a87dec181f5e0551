// A visit with the caller on a serial line, played by a pty named as COM1:
// the caller's screen, the local console mirroring it with the status line,
// and the end when the caller hangs up.
#include <gtest/gtest.h>

#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(LinePty, TheConsoleMirrorsTheCallerUntilTheCallerHangsUp) {
    TempDir dir;
    prepare_notice_visit(dir);
    Pty console;
    Pty line;
    make_raw(line.slave());
    const std::string console_mode = terminal_mode(console.slave());
    const std::string line_mode = terminal_mode(line.slave());
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                           {{"QUORVEL_COM1", line.slave_name()}});

    line.read_until("Spacebar to continue");
    console.read_until("Spacebar to continue");
    Screen caller;
    caller.feed(line.received());
    EXPECT_TRUE(caller.find_row("A file error has occurred!")) << caller.dump();
    Screen local(25, 80);
    local.feed(console.received());
    EXPECT_TRUE(local.find_row("A file error has occurred!")) << local.dump();
    EXPECT_NE(local.row(25).find("Com 1"), std::string::npos) << "the status line is the console's alone";
    EXPECT_EQ(terminal_mode(line.slave()), line_mode) << "the line keeps the board's settings";

    line.close_master();
    EXPECT_EQ(program.wait(), 100);
    console.drain();
    Screen after(25, 80);
    after.feed(console.received());
    EXPECT_TRUE(after.find_row("QUORVEL: lost carrier, exiting")) << after.dump();
    EXPECT_EQ(terminal_mode(console.slave()), console_mode) << "the local terminal is restored";
}

} // namespace
} // namespace quorvel
