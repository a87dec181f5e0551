// The output path: markup turned into attribute sequences without repeats,
// colour dropped in black-and-white mode, and cursor and screen control.
#include <gtest/gtest.h>

#include "session/visit.h"
#include "support/fake_platform.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/terminal.h"

namespace quorvel {
namespace {

using namespace terminal;

class Output : public ::testing::Test {
protected:
    void SetUp() override {
        // This fixture opens no visit, data file or line, so the global state is reset by hand and
        // the tests read the console's side.
        reset_visit();
        visit.door.ansi = 1;
        platform::install(&fake);
    }
    void TearDown() override { platform::install(nullptr); }

    // Returns the bytes of this one call, but the attributes in force carry over from call to
    // call. That is how an earlier call sets the scene for the next.
    std::string sent(const std::string& text) {
        fake.console_output.clear();
        put_text(text);
        return fake.console_output;
    }

    testing::FakePlatform fake;
};

// Markup travels inside the text as single bytes, so a code is made a string to be joined with
// others.
std::string mk(char code) { return std::string(1, code); }

struct MarkupCase {
    const char* what;
    bool black_and_white;
    std::string before; // sent first, its bytes not compared
    std::string text;
    std::string expected;
};

TEST_F(Output, MarkupIsSentOnceAndNeverRepeated) {
    // A code is sent only when it changes what is in force. A fresh screen counts as black in the
    // background, so MK_BG_BLACK sends nothing until white has been set. A reset forgets colour
    // and bold, which must then be sent again, but it keeps blink: in the case that resets while
    // blinking, the reset sequence is followed at once by blink, and then red goes out a second
    // time.
    const MarkupCase cases[] = {
        {"green twice", false, "", mk(MK_GREEN) + mk(MK_GREEN) + "a", "\x1b[32ma"},
        {"each colour", false, "", mk(MK_RED) + mk(MK_YELLOW) + mk(MK_BLUE) + mk(MK_MAGENTA) + mk(MK_CYAN) + mk(MK_WHITE),
         "\x1b[31m\x1b[33m\x1b[34m\x1b[35m\x1b[36m\x1b[37m"},
        {"colour again after another", false, mk(MK_GREEN), mk(MK_RED) + mk(MK_GREEN), "\x1b[31m\x1b[32m"},
        {"bold once", false, "", mk(MK_BOLD) + mk(MK_BOLD), "\x1b[1m"},
        {"bold kept under colours", false, mk(MK_BOLD), mk(MK_RED) + mk(MK_BOLD), "\x1b[31m"},
        {"blink once", false, "", mk(MK_BLINK) + mk(MK_BLINK), "\x1b[5m"},
        {"black background never set white", false, "", mk(MK_BG_BLACK), ""},
        {"white then black background", false, "", mk(MK_BG_WHITE) + mk(MK_BG_WHITE) + mk(MK_BG_BLACK), "\x1b[47m\x1b[40m"},
        {"reset while blinking", false, mk(MK_BLINK) + mk(MK_RED), mk(MK_RESET) + mk(MK_RED), "\x1b[0;37;40m\x1b[5m\x1b[31m"},
        {"reset without blink", false, mk(MK_BOLD), mk(MK_RESET) + mk(MK_BOLD), "\x1b[0;37;40m\x1b[1m"},
        {"byte 23 is text", false, "", "a\x17" "b", "a\x17" "b"},
        {"black and white drops colour", true, "", mk(MK_RED) + "x", "x"},
        {"black and white keeps bold", true, "", mk(MK_BOLD) + mk(MK_GREEN) + "x", "\x1b[1mx"},
        {"black and white keeps background and blink", true, "", mk(MK_BG_WHITE) + mk(MK_BLINK), "\x1b[47m\x1b[5m"},
    };
    for (const auto& c : cases) {
        // Each case needs a screen with no attributes set; otherwise a colour left by the case
        // before would be taken as already sent.
        reset_visit();
        visit.door.ansi = 1;
        visit.caller_record.option_bits = c.black_and_white ? k_black_and_white : 0;
        sent(c.before);
        EXPECT_EQ(sent(c.text), c.expected) << c.what;
    }
}

TEST_F(Output, MarkupStringIsOnlyForMarkupCodes) {
    for (int code = 0; code < 32; ++code) {
        // Markup codes run from 14 to 26 with a gap at 23, which is ordinary text. The checks
        // after the loop take 13 and 27, the values just outside the range.
        bool markup = code >= 14 && code <= 26 && code != 23;
        EXPECT_EQ(markup_string(static_cast<char>(code)), markup ? std::string(1, static_cast<char>(code)) : "") << code;
    }
    EXPECT_EQ(sent(markup_string(13) + markup_string(27)), "");
    fake.console_output.clear();
    set_attribute(27);
    EXPECT_EQ(fake.console_output, "");
}

TEST_F(Output, BlinkOffAndRestoreReapplyTheOtherAttributes) {
    sent(mk(MK_BLINK) + mk(MK_BOLD) + mk(MK_CYAN) + mk(MK_BG_WHITE));
    fake.console_output.clear();
    blink_off();
    // Blink is ended by a full reset, after which bold, cyan and the white background have to be
    // sent again.
    EXPECT_EQ(fake.console_output, "\x1b[0;37;40m\x1b[1m\x1b[36m\x1b[47m");
    fake.console_output.clear();
    blink_off();
    EXPECT_EQ(fake.console_output, "") << "nothing while blink is off";

    // Bold, cyan and white are still in force here, so all four attributes are saved. The reset
    // and red that follow must leave no trace: restoring starts with a reset of its own and sends
    // the four again.
    sent(mk(MK_BLINK));
    save_attributes();
    sent(mk(MK_RESET) + mk(MK_RED));
    fake.console_output.clear();
    restore_attributes();
    EXPECT_EQ(fake.console_output, "\x1b[0;37;40m\x1b[5m\x1b[1m\x1b[36m\x1b[47m");
}

TEST_F(Output, ScreenControl) {
    fake.console_output.clear();
    goto_xy(16, 48);
    clear_line(23);
    clear_screen();
    // In order: the cursor move; the move to column 1 of row 23 with the erase to the end of the
    // line; then home and the erase of the whole screen.
    EXPECT_EQ(fake.console_output, "\x1b[16;48H\x1b[23;1H\x1b[K\x1b[H\x1b[2J");

    visit.door.ansi = 0; // positioning is dropped; clearing is still sent
    fake.console_output.clear();
    goto_xy(5, 5);
    clear_line(24);
    clear_screen();
    // The move within clear_line is dropped as well, so only its erase is left and it acts
    // wherever the cursor stands. The home sequence of clear_screen is still sent.
    EXPECT_EQ(fake.console_output, "\x1b[K\x1b[H\x1b[2J");
}

TEST_F(Output, ClearScreenForgetsWhatTheScreenHadDrawn) {
    // These flags let later drawing be skipped. After a clear none of it is on the screen, so one
    // flag left set would leave that piece missing.
    terminal::state().screen.menu_frame_drawn = terminal::state().screen.time_line_drawn = terminal::state().screen.caller_name_drawn = true;
    clear_screen();
    EXPECT_FALSE(terminal::state().screen.menu_frame_drawn || terminal::state().screen.time_line_drawn || terminal::state().screen.caller_name_drawn);
}

TEST_F(Output, VisibleLengthCountsNoMarkup) {
    EXPECT_EQ(visible_length(mk(MK_GREEN) + "abc" + mk(MK_BLUE)), 3);
    // Byte 23 is no markup code, so it takes up a column like any other character.
    EXPECT_EQ(visible_length("a\x17" "b"), 3);
    EXPECT_EQ(visible_length(""), 0);
}

TEST_F(Output, TheLineGetsEachByteBeforeTheConsoleWhileInUse) {
    // The port number and the open line are both set up by hand, since no visit is begun here.
    terminal::state().serial.port_number = 1;
    platform::LineChoice choice;
    fake.line_open(choice, nullptr);
    put_text(mk(MK_GREEN) + "\xC4");
    EXPECT_EQ(fake.line_output, "\x1b[32m\xC4");
    // Both sides get the same expanded sequence, and the byte above 127 passes through unchanged.
    EXPECT_EQ(fake.console_output, "\x1b[32m\xC4");
    fake.console_output.clear();
    local_put_text("status");
    EXPECT_EQ(fake.line_output, "\x1b[32m\xC4") << "local text never reaches the caller";
}

} // namespace
} // namespace quorvel
