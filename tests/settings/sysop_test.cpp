// The sysop's settings as he enters them: what each box shows, what each
// entry stores in the header, and the entries that change nothing.
#include <gtest/gtest.h>

#include "settings/settings_fixture.h"
#include "settings/sysop.h"
#include "terminal/terminal.h"
#include "terminal/time_limits.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::Screen;

// Runs the sysop's dialogues with typed entries and compares the header in memory with the one in
// the file, along with the boxes drawn. A refused entry is checked by changing the loop count in
// memory only: if that value turns up in the file, the dialogue has written the header. Header
// changes last from one case to the next within a test, so loops either reset the fields they
// depend on or build on the earlier entries. Loops that inspect output clear it between rounds for
// the same reason.
class SysopSettings : public testing::SettingsTest {};

TEST_F(SysopSettings, EveryKeyOfTheMenuReachesItsSetting) {
    // One string drives the whole menu: c takes 2f8 and then interrupt 3, g takes 9, s takes 7, i
    // takes 3, t takes 45, and q leaves. Each dialogue has to stop at its own Enter, or it would
    // swallow the next menu letter.
    EXPECT_EQ(run("c2f8\r3\rg9\rs7\ri3\rt45\rq", settings::sysop_menu), -1);
    HeaderRecord header = stored_header();
    EXPECT_EQ(header.comm_base, 0x2f8);
    EXPECT_EQ(header.comm_irq, 3);
    EXPECT_EQ(header.keep_days, 9);
    EXPECT_EQ(header.max_games, 7);
    EXPECT_EQ(header.idle_minutes, 3);
    EXPECT_EQ(header.daily_minutes, 45);
}

TEST_F(SysopSettings, TheBoxesAskWithTheCurrentValue) {
    struct Case {
        void (*dialogue)();
        std::vector<std::string> lines;
        // The three-digit field starts one column further left than the two-digit ones, so with
        // their blanks both end in column 41.
        int field_column; // the entry field in the bottom border
        std::string field;
    };
    const Case cases[] = {
        {settings::set_daily_minutes,
         {"", "How much time should", "each player be allowed", "each day?", "", "Current setting is", "30 minutes."},
         37, " ___ "},
        {settings::set_idle_minutes,
         {"", "How long should a player", "be allowed to be idle", "before being logged off?", "",
          "Current setting is", "5 minutes."},
         38, " __ "},
        {settings::set_max_games,
         {"", "How many games are", "allowed to each player?", "", "Maximum is 24 games", "", "Current setting is",
          "5 games."},
         38, " __ "},
        {settings::set_keep_days,
         {"", "How many days should completed", "games remain in the file?", "", "Current setting is", "7 days."},
         38, " __ "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("\r", c.dialogue), -1);
        Screen screen;
        screen.feed(fake.line_output);
        EXPECT_EQ(box_texts(screen), c.lines) << screen.dump();
        // box_texts stops at row 15, so the entry field in the border on row 16 needs a check of
        // its own.
        EXPECT_EQ(screen.text(16, c.field_column, static_cast<int>(c.field.size())), c.field) << c.lines[1];
        fake.line_output.clear();
        // The drawn-frame flag outlives the dialogue. The next round feeds a new, empty screen, so
        // the frame has to count as not drawn yet.
        terminal::state().screen.menu_frame_drawn = false;
    }
}

TEST_F(SysopSettings, NumberEntries) {
    struct Case {
        void (*dialogue)();
        std::string keys;
        // A pointer to member lets one loop check whichever header field the case's dialogue sets.
        std::int16_t HeaderRecord::*field;
        int stored;
    };
    const Case cases[] = {
        {settings::set_daily_minutes, "45\r", &HeaderRecord::daily_minutes, 45},
        {settings::set_daily_minutes, "4567\r", &HeaderRecord::daily_minutes, 456}, // a fourth digit is not taken
        {settings::set_daily_minutes, "05\r", &HeaderRecord::daily_minutes, 5},     // no leading 0
        {settings::set_max_games, "30\r", &HeaderRecord::max_games, 24},
        {settings::set_max_games, "7\r", &HeaderRecord::max_games, 7},
        {settings::set_idle_minutes, "12\r", &HeaderRecord::idle_minutes, 12},
        {settings::set_keep_days, "99\r", &HeaderRecord::keep_days, 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.keys, c.dialogue), -1) << c.keys;
        EXPECT_EQ(stored_header().*c.field, c.stored) << c.keys;
        // The file and the header in memory must agree, as later steps of the visit use the copy
        // in memory.
        EXPECT_EQ(visit_store().header().*c.field, c.stored) << c.keys;
    }
    // The cases build on one another, so this line holds the last value of each setting: 5 from
    // "05", 12, 7 and 99. Reordering the cases changes the expected text. The port was never set
    // and stays 0.
    EXPECT_NE(dir.read("quorvel.log").find(" settings changed: 5 minutes a day, 12 idle, 7 games, kept 99 days, port 0x0 irq 0\n"),
              std::string::npos)
        << dir.read("quorvel.log");
}

TEST_F(SysopSettings, AnEmptyEntryChangesAndWritesNothing) {
    struct Case {
        void (*dialogue)();
        std::string keys;
    };
    const Case cases[] = {
        {settings::set_daily_minutes, "\r"}, {settings::set_daily_minutes, "12q"},
        {settings::set_daily_minutes, "0\r"}, // a leading 0 is not taken
        {settings::set_idle_minutes, "\r"},   {settings::set_idle_minutes, "q"},
        {settings::set_idle_minutes, "0\r"},  {settings::set_max_games, "\r"},
        {settings::set_max_games, "Q"},       {settings::set_max_games, "0\r"},
        {settings::set_keep_days, "\r"},      {settings::set_keep_days, "q"},
        {settings::set_keep_days, "0\r"},     {settings::set_comm_port, "\r"},
        {settings::set_comm_port, "q"},       {settings::set_comm_port, "3E8\r\r"},
        {settings::set_comm_port, "3e8\rq"},
    };
    // A port other than 0 gives the abandoned entries something to damage: after "3E8" and an
    // empty interrupt, the base must still be 0x3f8 and not 0x3e8.
    visit_store().header().comm_base = 0x3f8;
    visit_store().header().comm_irq = 4;
    visit_store().write(0, visit_store().header());
    const HeaderRecord before = visit_store().header();
    for (const Case& c : cases) {
        mark_header_unsaved();
        EXPECT_EQ(run(c.keys, c.dialogue), -1) << c.keys;
        EXPECT_FALSE(header_written()) << c.keys;
        // The mark itself would differ from the saved copy, so it is taken back before the headers
        // are compared byte by byte. That comparison also catches a change to a field the dialogue
        // has no business with.
        visit_store().header().loops_per_second = before.loops_per_second;
        EXPECT_EQ(testing::bytes_of(visit_store().header()), testing::bytes_of(before)) << c.keys;
    }
}

TEST_F(SysopSettings, TheDailyTimeRecomputesTheSysopsOwnMinutesAtOnce) {
    visit.caller_record.minutes_today = 20;
    // Still the minutes the visit was opened with: changing minutes_today does not recompute them
    // by itself.
    EXPECT_EQ(terminal::minutes_left(), 60);
    EXPECT_EQ(run("45\r", settings::set_daily_minutes), -1);
    // 45 minutes a day less the 20 already used leaves 25, for the visit now running and not just
    // the next one.
    EXPECT_EQ(terminal::state().visit_minutes, 25);
    EXPECT_EQ(terminal::minutes_left(), 25);
    // The 20 was set in memory only, so this also looks for a write of the caller's record.
    EXPECT_EQ(stored_caller().minutes_today, 20);
}

TEST_F(SysopSettings, CommSetUpEntries) {
    struct Case {
        std::string keys;
        unsigned base;
        int irq;
    };
    const Case cases[] = {
        {"2F8\r3\r", 0x2f8, 3},
        {"0\r", 0, 0},           // no interrupt asked for
        {"2f8\r9\r", 0x2f8, 9},  // stored as typed
        {"03e8\r0\r", 0x3e, 0},  // a fourth digit is not taken
        {"3e\r78\r", 0x3e, 7},   // one digit
    };
    for (const Case& c : cases) {
        // Starting from a port that no case expects keeps an ignored entry from passing: "0" has
        // to replace both 0x3f8 and interrupt 4.
        visit_store().header().comm_base = 0x3f8;
        visit_store().header().comm_irq = 4;
        // Otherwise the interrupt question from the first case would still be found in the second,
        // where it must not appear.
        fake.line_output.clear();
        EXPECT_EQ(run(c.keys, settings::set_comm_port), -1) << c.keys;
        EXPECT_EQ(stored_header().comm_base, c.base) << c.keys;
        EXPECT_EQ(stored_header().comm_irq, c.irq) << c.keys;
        // Checks both directions at once: the question must be there for a base other than 0 and
        // absent for 0.
        EXPECT_EQ(testing::contains(fake.line_output, "Enter the new interrupt number"), c.base != 0) << c.keys;
    }
}

TEST_F(SysopSettings, TheInterruptQuestionShowsTheNewBaseAddressInHexadecimal) {
    // The line hangs up with the interrupt still unanswered. The box already shows the new base,
    // in small letters though typed as 2F8, beside the old interrupt.
    Screen first = screen_after("2F8\r", settings::set_comm_port);
    EXPECT_EQ(box_texts(first), (std::vector<std::string> {"", "", "Current base address is 0x2f8", "",
                                                           "Current interrupt is 0", "", "",
                                                           "Enter the new interrupt number"}))
        << first.dump();
}

TEST_F(SysopSettings, TheCommBoxShowsTheStoredPort) {
    struct Case {
        unsigned base;
        int irq;
        std::string base_line;
        std::string irq_line;
    };
    const Case cases[] = {
        {0, 0, "Current base address is 0", "Current interrupt is 0"},
        {0x2f8, 3, "Current base address is 0x2f8", "Current interrupt is 3"},
    };
    for (const Case& c : cases) {
        // Set in memory without a write, so the box has to take its values from the open header.
        // The casts narrow the table's wider types to those of the fields.
        visit_store().header().comm_base = static_cast<std::uint16_t>(c.base);
        visit_store().header().comm_irq = static_cast<std::int16_t>(c.irq);
        EXPECT_EQ(run("q", settings::set_comm_port), -1);
        Screen screen;
        screen.feed(fake.line_output);
        EXPECT_EQ(box_texts(screen), (std::vector<std::string> {"", "", c.base_line, "", c.irq_line, "", "",
                                                               "Enter the new base address"}));
        fake.line_output.clear();
        terminal::state().screen.menu_frame_drawn = false;
    }
}

} // namespace
} // namespace quorvel
