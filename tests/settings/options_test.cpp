// The options menu's dialogues as the caller answers them: what each box
// shows, which answers change the record, and when it is written.
#include <gtest/gtest.h>

#include "datafile/store.h"
#include "settings/options.h"
#include "settings/settings_fixture.h"
#include "terminal/output.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::Colour;
using testing::Screen;

// Types scripted keys at the settings dialogues, then checks the screen drawn by the output and
// the caller record read back from the file. screen_after hangs up once the keys are used, so a
// box can be examined while it still waits for an answer; run is for keys that let the dialogue
// finish, and its -1 shows that it returned. Whether a dialogue wrote the record is seen from a
// draw count changed in memory only. Setup that writes the record therefore comes before that
// mark, and loops over cases zero the count before the next round.
class Options : public testing::SettingsTest {
protected:
    // Changes the option in memory and in the file together, so a dialogue starts with both copies
    // equal. The whole record is written: called after mark_caller_unsaved, this would itself put
    // the marked draw count in the file, and caller_written would be true whatever the dialogue
    // did.
    void set_option(std::int16_t bit, bool on) {
        std::int16_t& bits = visit.caller_record.option_bits;
        // The operands are promoted to int, hence the cast back to 16 bits. Masking with ~bit
        // leaves the other options as they were.
        bits = static_cast<std::int16_t>(on ? bits | bit : bits & ~bit);
        visit_store().write(visit.caller_record.record_number, visit.caller_record);
    }
    // Text the options menu does not draw over, to see whether the screen
    // was cleared.
    void put_marker() {
        terminal::goto_xy(22, 1);
        terminal::put_text("marker");
    }
};

TEST_F(Options, TheBlinkBoxShowsTheDelayAndTimesThePauseBeforeTheEntry) {
    fake.polls_per_second = 1234567;
    std::string shown_at_calibration;
    // Copies the output sent so far when the clock is polled, which gives the caller's view during
    // the calibration rather than after it.
    fake.on_clock_polls = [&] { shown_at_calibration = fake.line_output; };
    Screen screen = screen_after("", settings::set_blink_delay);
    EXPECT_EQ(box_texts(screen), (std::vector<std::string> {"", "How long should each piece",
                                                            "blink when displaying moves?", "", "Current setting is",
                                                            "15 (in tenths of a second)"}));
    EXPECT_EQ(screen.text(16, 38, 4), " __ ");
    // The fake clock's rate comes back from the file, so the dialogue has both measured it and
    // written the header.
    EXPECT_EQ(stored_header().loops_per_second, 1234567u);
    EXPECT_TRUE(testing::contains(shown_at_calibration, "Current setting is"));
    EXPECT_FALSE(testing::contains(shown_at_calibration, "__")) << "no key is asked for before the calibration";
}

TEST_F(Options, BlinkDelayEntries) {
    struct Case {
        std::string keys;
        int stored;
        bool written;
    };
    const Case cases[] = {
        {"0\r", 0, true},     // no blinking pause
        {"05\r", 5, true},    // a leading 0 is taken
        {"123\r", 12, true},  // a third digit is not
        {"1xa2\r", 12, true}, // letters are ignored
        {"12q", 15, false},   // Q after digits keeps the old value
        {"\r", 15, false},
    };
    for (const Case& c : cases) {
        visit.caller_record.blink_delay = 15;
        // The file must hold 15 as well, or a case that writes nothing would read back the
        // previous case's delay.
        visit_store().write(visit.caller_record.record_number, visit.caller_record);
        mark_caller_unsaved();
        EXPECT_EQ(run(c.keys, settings::set_blink_delay), -1) << c.keys;
        EXPECT_EQ(stored_caller().blink_delay, c.stored) << c.keys;
        EXPECT_EQ(caller_written(), c.written) << c.keys;
        // Without this the next round's setup would write the count of 77, and "12q" would seem to
        // have saved the record.
        visit.caller_record.games_drawn = 0;
    }
}

TEST_F(Options, TheColourBoxShowsTheCurrentMode) {
    set_option(k_black_and_white, true);
    Screen screen = screen_after("", settings::set_colour_mode);
    EXPECT_EQ(box_texts(screen), (std::vector<std::string> {"", "Black and white or", "color display?", "",
                                                            "Current setting is", "Black and white"}));
    EXPECT_EQ(screen.text(16, 35, 8), " B or C ");
}

// The first b opens the colour box from the menu and the second answers it. The marker still on
// row 22 shows that the screen was not cleared on the way back.
TEST_F(Options, BlackAndWhiteAgainWritesNothingAndKeepsTheScreen) {
    set_option(k_black_and_white, true);
    put_marker();
    mark_caller_unsaved();
    Screen screen = screen_after("bb", settings::options_menu);
    EXPECT_EQ(screen.text(22, 1, 6), "marker") << screen.dump();
    EXPECT_EQ(box_text(screen, 6), "A  Adjust blink delay time");
    EXPECT_FALSE(caller_written());
    EXPECT_TRUE(stored_caller().option_bits & k_black_and_white);
}

TEST_F(Options, ColourAgainIsWrittenAndTheMenuComesBackOnAClearedScreen) {
    set_option(k_black_and_white, true);
    put_marker();
    // The same way in as above, but c picks colour. Six blanks where the marker stood show the
    // clearing, and the menu text on row 6 shows that the box was drawn afterwards.
    Screen screen = screen_after("bc", settings::options_menu);
    EXPECT_EQ(screen.text(22, 1, 6), "      ") << screen.dump();
    EXPECT_EQ(box_text(screen, 6), "A  Adjust blink delay time");
    EXPECT_EQ(screen.cell(6, 23).foreground, Colour::green) << "colour markup is sent again";
    EXPECT_TRUE(screen.cell(6, 23).bold);
    EXPECT_FALSE(stored_caller().option_bits & k_black_and_white);
}

TEST_F(Options, TheChallengeBoxShowsTheSetting) {
    Screen screen = screen_after("", settings::set_challengeable);
    EXPECT_EQ(box_texts(screen), (std::vector<std::string> {"", "Allow other players to", "challenge you?", "",
                                                            "Current setting is", "Yes"}));
    EXPECT_EQ(screen.text(16, 35, 8), " Y or N ");
}

TEST_F(Options, TheCapturedPiecesBoxShowsTheSetting) {
    set_option(k_show_captured, false);
    Screen screen = screen_after("", settings::set_show_captured);
    EXPECT_EQ(box_texts(screen), (std::vector<std::string> {"", "Display captured pieces", "with each board?", "",
                                                            "Current setting is", "No"}));
}

TEST_F(Options, YesNoAnswers) {
    struct Case {
        void (*dialogue)();
        // The two bits have opposite senses: Yes to challenges clears k_refuses_challenges, while
        // Yes to captured pieces sets k_show_captured. So "y" expects false in the first case and
        // true for the other dialogue.
        std::int16_t bit;
        bool before;
        std::string keys;
        bool after;
        bool written;
    };
    const Case cases[] = {
        {settings::set_challengeable, k_refuses_challenges, false, "y", false, true}, // written though unchanged
        {settings::set_challengeable, k_refuses_challenges, false, "xN", true, true},
        {settings::set_challengeable, k_refuses_challenges, true, "Y", false, true},
        {settings::set_challengeable, k_refuses_challenges, true, "q", true, false},
        {settings::set_challengeable, k_refuses_challenges, true, "\r", true, false},
        {settings::set_show_captured, k_show_captured, true, "n", false, true},
        {settings::set_show_captured, k_show_captured, false, "y", true, true},
        {settings::set_show_captured, k_show_captured, true, "y", true, true},
        {settings::set_show_captured, k_show_captured, true, "\n", true, false},
        {settings::set_show_captured, k_show_captured, false, "Q", false, false},
    };
    for (const Case& c : cases) {
        set_option(c.bit, c.before);
        mark_caller_unsaved();
        EXPECT_EQ(run(c.keys, c.dialogue), -1) << c.keys;
        // The masked value is the bit itself, not 1, so it is compared with 0 before it can be
        // matched against a bool.
        EXPECT_EQ((stored_caller().option_bits & c.bit) != 0, c.after) << c.keys;
        EXPECT_EQ(caller_written(), c.written) << c.keys;
        // set_option writes the whole record at the start of the next round, and a count left at
        // 77 would make caller_written true even for "q".
        visit.caller_record.games_drawn = 0;
    }
}

TEST_F(Options, TimeRemainingIsNeverNegative) {
    terminal::state().visit_minutes = 1;
    // Five minutes in milliseconds against an allowance of one: plain subtraction would give -4,
    // and the box must show 0.
    fake.advance(5 * 60000); // the sysop's visit goes on past its minutes
    Screen screen = screen_after("", settings::show_time_left);
    EXPECT_EQ(screen.text(18, 26, 28), "You have 0 minutes remaining") << screen.dump();
    EXPECT_EQ(screen.text(16, 21, 1), "└") << "the menu box's bottom border, without a prompt";
    EXPECT_EQ(screen.text(16, 58, 1), "┘");
    // The prompt's own leading blank follows 28 others, so its first letter stands in column 30.
    // Its trailing blank is not expected, as row gives the text without blanks at the end.
    EXPECT_EQ(screen.row(19), std::string(28, ' ') + " Spacebar to continue");
}

TEST_F(Options, TimeRemainingIsClearedAfterTheSpaceBar) {
    terminal::state().visit_minutes = 42;
    EXPECT_EQ(run(" ", settings::show_time_left), -1);
    Screen screen;
    screen.feed(fake.line_output);
    EXPECT_EQ(screen.row(18), "");
    EXPECT_EQ(screen.row(19), "");
    // Blank rows alone would also fit a message that was never shown, so the raw output is
    // searched for it too.
    EXPECT_TRUE(testing::contains(fake.line_output, "You have 42 minutes remaining"));
}

// t opens the time display and the space bar leaves it. The output from the prompt onwards is
// searched separately, because the items are still on the screen from the first drawing and the
// screen alone could not tell whether they were sent twice.
TEST_F(Options, AfterTimeRemainingTheMenuAsksAgainWithoutRewritingItsItems) {
    Screen screen = screen_after("t ", settings::options_menu);
    const std::string& out = fake.line_output;
    std::size_t after_space = out.find(" Spacebar to continue ");
    // This has to stop the test: substr throws when given npos as its start.
    ASSERT_NE(after_space, std::string::npos);
    EXPECT_FALSE(testing::contains(out.substr(after_space), "Adjust blink delay time"));
    EXPECT_TRUE(testing::contains(out.substr(after_space), "Your Selection ?"));
    EXPECT_EQ(box_text(screen, 6), "A  Adjust blink delay time") << screen.dump();
}

// p enters the picker and q leaves it, so the hang-up finds the caller back at the menu. Both
// checks are needed: the menu's item is there, and the picker's text is gone.
TEST_F(Options, AfterThePickerTheMenuIsDrawnOnAClearedScreen) {
    Screen screen = screen_after("pq", settings::options_menu);
    EXPECT_EQ(box_text(screen, 9), "P  Piece selection") << screen.dump();
    EXPECT_EQ(screen.find_row("(N)ext piece"), 0);
}

} // namespace
} // namespace quorvel
