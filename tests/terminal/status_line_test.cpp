// Row 1 with its minutes warning, the local status line on row 25, and the
// end of a visit whose minutes are used up.
#include <gtest/gtest.h>

#include <cstring>

#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/output.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace terminal;
using testing::Colour;
using testing::Screen;

// The visit is opened once in SetUp, after the base fixture has made its own preparations; the
// tests then change the visit's minutes directly. new_screen stands for the start of any screen:
// the title line is drawn after the clear, which would otherwise wipe it.
class StatusLine : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
    }
    void new_screen() {
        clear_screen();
        show_time_line();
    }
};

// The warning starts at 5 minutes and changes to the singular at 1. It adds 17 or 16 characters to
// the title, and the row moves left by half of that, 8 columns, from 29 to 21, which keeps it
// centred.
TEST_F(StatusLine, RowOneShowsTheTitleOrTheMinutesLeft) {
    struct Case {
        int minutes;
        const char* row;
        int column;
    };
    const Case cases[] = {
        {60, "Quorvel   Version " QUORVEL_TEST_VERSION, 29},
        {6, "Quorvel   Version " QUORVEL_TEST_VERSION, 29},
        {5, "Quorvel   Version " QUORVEL_TEST_VERSION "   5 Minutes left", 21},
        {1, "Quorvel   Version " QUORVEL_TEST_VERSION "   1 Minute left", 21},
    };
    for (const Case& c : cases) {
        terminal::state().visit_minutes = static_cast<std::int16_t>(c.minutes);
        // Starting the visit at the present moment makes the time used 0, so the minutes left are
        // exactly those of the row.
        terminal::state().visit_start_ms = fake.mono_ms;
        reset_attributes();
        fake.line_output.clear();
        new_screen();
        Screen caller;
        caller.feed(fake.line_output);
        EXPECT_EQ(caller.row(1), std::string(static_cast<std::size_t>(c.column - 1), ' ') + c.row) << c.minutes;
        EXPECT_EQ(caller.cell(1, c.column).foreground, Colour::magenta);
    }
}

// A warning may not appear in the middle of a screen, but once a screen has begun with one, its
// number is kept up to date. Of 6 minutes, one passes before the second screen and one during it,
// so that screen goes from 5 to 4.
TEST_F(StatusLine, TheWarningWaitsForTheNextScreenThenFollowsTheCount) {
    terminal::state().visit_minutes = 6;
    terminal::state().visit_start_ms = fake.mono_ms;
    new_screen();
    fake.advance(60000);
    show_time_line(); // 5 minutes left, but this screen keeps its title
    Screen caller;
    caller.feed(fake.line_output);
    EXPECT_EQ(caller.find_row("Minutes left"), 0) << caller.dump();

    new_screen();
    goto_xy(16, 48); // waiting for an answer
    fake.advance(60000);
    update_status_line(); // as get_key does each minute
    put_char('Y');
    // The output still begins with the first screen, so this feed replays all of it; the clear at
    // the start of the second screen wipes what came before.
    caller.feed(fake.line_output);
    EXPECT_NE(caller.row(1).find("Quorvel   Version " QUORVEL_TEST_VERSION "   4 Minutes left"), std::string::npos) << caller.dump();
    EXPECT_EQ(caller.text(16, 48, 1), "Y") << "the answer is echoed where the prompt left the cursor";
}

TEST_F(StatusLine, RowTwentyFiveShowsTheCallerThePortTheMinutesAndTheRecord) {
    struct Case {
        int remote, com_port;
        unsigned comm_base;
        const char* port;
    };
    // The last row has COM2's address on port 1 and still reads "Com 1": the label follows the
    // port number, not the address.
    const Case cases[] = {{1, 2, 0, "Com 2"}, {0, 2, 0, "Local"}, {1, 1, 0x2F8, "Com 1"}};
    for (const Case& c : cases) {
        // Gives back the line of the turn before, so that serial_start chooses afresh from the
        // changed door fields.
        serial_stop();
        visit.door.remote = static_cast<std::int16_t>(c.remote);
        visit.door.com_port = static_cast<std::int16_t>(c.com_port);
        visit_store().header().comm_base = static_cast<std::uint16_t>(c.comm_base);
        visit_store().header().comm_irq = 3;
        serial_start(visit_store().header(), visit.door, visit.line_charset);
        visit.caller_record.games_won = 12;
        visit.caller_record.games_lost = 3;
        visit.caller_record.games_drawn = 1;
        fake.console_output.clear();
        fake.line_output.clear();
        // Comes after the outputs are cleared, so the Screen below sees this position too and can
        // tell that the update put the cursor back there.
        goto_xy(10, 20);
        update_status_line();

        Screen local(25, 80);
        local.feed(fake.console_output);
        // The name starts in column 4 and fills 30 columns, 5 letters and 25 blanks. The record
        // reads won, lost, drawn.
        const std::string expected = std::string("   Sysop") + std::string(25, ' ') + "     " + c.port + "       60 Minutes" +
                                     "          12-3-1";
        EXPECT_EQ(local.row(25), expected) << c.port;
        EXPECT_TRUE(local.cell(25, 4).reverse);
        EXPECT_EQ(local.cell(25, 4).background, Colour::magenta);
        EXPECT_EQ(local.cursor_row(), 10);
        EXPECT_EQ(local.cursor_column(), 20);
        EXPECT_EQ(fake.line_output.find("Sysop"), std::string::npos) << "the caller never gets row 25";
    }
}

TEST_F(StatusLine, NoRowTwentyFiveOnASmallerConsole) {
    fake.rows = 24;
    update_status_line();
    EXPECT_EQ(fake.console_output.find("\x1b[25;2H"), std::string::npos);
}

// A security level of 10 makes this caller subject to the limit. exit_code_of gives the code with
// which the visit ended, 0 here, and -1 when the call simply returned, as the last test expects
// for the sysop.
TEST_F(StatusLine, UsedUpMinutesEndTheVisitWithABox) {
    visit.door.security_level = 10;
    terminal::state().visit_minutes = 0;
    const std::int64_t start = fake.mono_ms;
    EXPECT_EQ(exit_code_of([] { update_status_line(); }), 0);
    Screen caller;
    caller.feed(fake.line_output);
    EXPECT_EQ(caller.text(7, 3, 74), "┌" + [] {
        std::string line;
        for (int i = 0; i < 72; ++i) line += "─";
        return line;
    }() + "┐");
    // The box is 74 columns wide, 72 inside its borders. The text takes 21, which leaves 51
    // blanks: 25 before it and the odd one more behind.
    EXPECT_EQ(caller.text(8, 3, 74), "│" + std::string(25, ' ') + "Your time has run out" + std::string(26, ' ') + "│");
    EXPECT_NE(caller.row(1).find("0 Minutes left"), std::string::npos) << caller.dump();
    EXPECT_GE(fake.mono_ms - start, 5000) << "the box stays for 5 seconds";
    EXPECT_EQ(stored_player(visit.caller_record.record_number).last_on, static_cast<StoredTime>(fake.wall))
        << "the visit is charged";
    EXPECT_FALSE(fake.console_raw);
}

// The minutes may be negative, as when more was used than the day allows. The row then shows 0,
// and the visit goes on.
TEST_F(StatusLine, TheSysopIsNeverStoppedForTime) {
    terminal::state().visit_minutes = -10;
    EXPECT_EQ(exit_code_of([] { update_status_line(); }), -1);
    Screen local(25, 80);
    local.feed(fake.console_output);
    EXPECT_NE(local.row(25).find("   0 Minutes"), std::string::npos) << local.dump();
}

} // namespace
} // namespace quorvel
