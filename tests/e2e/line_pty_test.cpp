// A visit with the caller on a serial line, played by a pty named as COM1:
// the caller's screen, the local console mirroring it with the status line,
// the line raw for the visit whatever mode the board left it in and given
// back in that mode on every way out, keys typed before the door took the
// line, a line that refuses raw mode, and the end when the caller hangs up.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/door_setup.h"
#include "support/line_visit.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

// Each test runs the program in its own temporary directory with the caller on one pty and the
// local console on another, then renders the bytes each side received and looks for text by row.
// The tests wait for a prompt before they type, signal or hang up, so that the program is at a
// known point. Terminal modes are compared as strings with a value that holds before or outside
// the door's changes. The exit code tells the ways out apart: 100 for a lost caller, 0 for a visit
// that was quit.
TEST(LinePty, TheConsoleMirrorsTheCallerUntilTheCallerHangsUp) {
    TempDir dir;
    prepare_notice_visit(dir);
    LineVisit visit(dir, Caller {});

    ASSERT_TRUE(visit.wait_for("Spacebar to continue"));
    Pty& console = visit.console();
    // The console is a separate pty with its own buffer, so the prompt reaching the caller does
    // not mean it has reached the console; without this wait a half-drawn screen could be
    // rendered.
    console.read_until("Spacebar to continue");
    Screen caller = visit.screen();
    EXPECT_TRUE(caller.find_row("A file error has occurred!")) << caller.dump();
    Screen local(25, 80);
    local.feed(console.received());
    EXPECT_TRUE(local.find_row("A file error has occurred!")) << local.dump();
    EXPECT_NE(local.row(25).find("Com 1"), std::string::npos) << "the status line is the console's alone";
    EXPECT_EQ(terminal_mode(visit.line_pty().slave()), visit.line_mode_at_start())
        << "the line keeps the board's settings";

    visit.hang_up();
    EXPECT_EQ(visit.end(), 100);
    expect_file_sound(dir);
    console.drain();
    Screen after(25, 80);
    after.feed(console.received());
    EXPECT_TRUE(after.find_row("QUORVEL: lost carrier, exiting")) << after.dump();
    EXPECT_EQ(terminal_mode(console.slave()), visit.console_mode_at_start()) << "the local terminal is restored";
}

// A program directory whose visit starts at the main menu.
void prepare_menu_visit(const TempDir& dir) {
    // No QUORVEL.DAT is set up here, so a test that finds one afterwards knows that the visit got
    // far enough to create it.
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
}

constexpr char k_options_item[] = "A  Adjust blink delay time";

TEST(LinePty, ACookedPtyIsRawForTheVisitAndGivenBackAsItWas) {
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "cooked");
        TempDir dir;
        prepare_menu_visit(dir);
        // The expected mode comes from a pty the door never touches, so the last check does not
        // depend on when the visit's own line was read.
        Pty as_left; // a pty in the mode the board left the line in
        if (raw) make_raw(as_left.slave());
        const std::string board_mode = terminal_mode(as_left.slave());
        LineVisit visit(dir, Caller {}, LineVisitOptions {.raw = raw, .typed_ahead = "o"});
        ASSERT_TRUE(visit.wait_for("Your Selection ?"));
        visit.drain();
        EXPECT_EQ(visit.screen().find_row(k_options_item), 0) << "the key typed before the door took the line is gone";
        const std::string before = visit.screen().dump();
        // A cooked terminal would echo the z and hold keys back until Enter. The unchanged screen
        // and the p that acts at once therefore both show that the line is raw, also in the round
        // that started cooked.
        visit.type("z");
        visit.drain();
        EXPECT_EQ(visit.screen().dump(), before) << "no echo of a key no menu takes";
        visit.type("p");
        EXPECT_TRUE(visit.wait_for("View your statistics")) << "a single key, without Enter";
        visit.type("q");
        ASSERT_TRUE(visit.wait_for("Your Selection ?"));
        visit.type("q");
        visit.answer("Y/N", "y");
        EXPECT_EQ(visit.end(), 0);
        EXPECT_EQ(terminal_mode(visit.line_pty().slave()), board_mode);
    }
}

TEST(LinePty, AHangUpHalfwayThroughACursorKeyEndsTheVisitAsALostCaller) {
    struct Case {
        const char* how;
        bool signal; // the board signals the door; else the line's other end closes
    };
    for (const Case& c : {Case {"SIGHUP from the board", true}, Case {"the line closes", false}}) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        prepare_menu_visit(dir);
        LineVisit visit(dir, Caller {}, LineVisitOptions {.raw = false});
        ASSERT_TRUE(visit.wait_for("Your Selection ?"));
        // Escape and [ begin a cursor key whose final letter never comes, so the program is left
        // in the middle of a sequence when the caller goes.
        visit.send("\x1b[");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (c.signal)
            visit.program().signal(SIGHUP);
        else
            visit.hang_up();
        EXPECT_EQ(visit.end(), 100);
        visit.console().drain();
        Screen local(25, 80);
        local.feed(visit.console().received());
        EXPECT_TRUE(local.find_row("QUORVEL: lost carrier, exiting")) << local.dump();
        EXPECT_EQ(terminal_mode(visit.console().slave()), visit.console_mode_at_start())
            << "the local terminal is restored";
        // Only the signal leaves the line's other end open; after a close there is no live
        // terminal whose mode could be read back.
        if (c.signal) {
            EXPECT_EQ(terminal_mode(visit.line_pty().slave()), visit.line_mode_at_start()) << "the line is cooked again";
        }
    }
}

TEST(LinePty, ALineThatRefusesRawModeLeavesTheVisitToTheConsole) {
    TempDir dir;
    prepare_menu_visit(dir);
    // The preloaded library is named in the environment of the started program alone, so the
    // test's own terminal calls keep working.
    LineVisit visit(dir, Caller {}, LineVisitOptions {.raw = false, .environment = {{"LD_PRELOAD", REFUSE_TCSETATTR}}});
    const std::string line_mode = terminal_mode(visit.line_pty().slave());
    Pty& console = visit.console();
    console.read_until("cannot be set to raw mode");
    Screen notice(25, 80);
    notice.feed(console.received());
    EXPECT_TRUE(notice.find_row("QUORVEL: the caller's line (" + visit.line_pty().slave_name() +
                                ") cannot be set to raw mode."))
        << notice.dump();
    EXPECT_TRUE(notice.find_row("This visit runs on the local console only.")) << notice.dump();

    console.read_until("Your Selection ?", 10000);
    console.type("q");
    console.read_until("Y/N");
    console.type("y");
    EXPECT_EQ(visit.end(), 0);
    EXPECT_EQ(visit.received(), "") << "the caller's line got nothing";
    EXPECT_EQ(terminal_mode(visit.line_pty().slave()), line_mode);
    EXPECT_TRUE(dir.exists("QUORVEL.DAT"));
}

TEST(LinePty, ACursorKeyThatReachesTheLocalKeyboardInPiecesIsOneKey) {
    TempDir dir;
    prepare_menu_visit(dir);
    LineVisit visit(dir, Caller {});
    ASSERT_TRUE(visit.wait_for("Your Selection ?"));
    visit.drain();
    const std::string before = visit.screen().dump();
    // Two keys arrive byte by byte: Escape O B is Down, Escape [ 1;5D is Ctrl-Left. Were Escape
    // taken alone after a 25 ms gap, the O, B and D behind it would count as menu keys and could
    // change the screen.
    for (const char* piece : {"\x1b", "O", "B", "\x1b", "[", "1", ";", "5", "D"}) {
        visit.console().type(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    visit.drain(300);
    EXPECT_EQ(visit.screen().dump(), before) << "no O, no B";
}

} // namespace
} // namespace quorvel
