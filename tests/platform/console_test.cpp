// The local console's share of the platform: code page 437 shown on a UTF-8
// terminal, and the cursor followed through the bytes written.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/cursor.h"

namespace quorvel::platform {
namespace {

// Checks how bytes meant for a code page 437 screen are turned into UTF-8, when the console asks
// for that, and where the cursor stands after a run of output. The three parts are tested
// separately, each from a table, and only the console setting touches shared state: the process
// environment.
TEST(Cp437, LineDrawingAndTrianglesBecomeUtf8AndTheRestStays) {
    // Bytes 0x1E and 0x1F become triangles, but Escape and the bell pass through as control bytes,
    // so escape sequences survive the conversion.
    const std::pair<unsigned char, const char*> cases[] = {
        {0xDA, "┌"}, {0xC4, "─"}, {0xB3, "│"}, {0xC5, "┼"}, {0xDB, "█"}, {0x80, "Ç"},
        {0xFF, "\u00a0"}, {0x1E, "▲"}, {0x1F, "▼"}, {'A', "A"}, {0x1B, "\x1b"}, {0x07, "\x07"},
    };
    for (const auto& [byte, expected] : cases) {
        std::string out;
        append_cp437_as_utf8(out, byte);
        EXPECT_EQ(out, expected) << int(byte);
    }
}

TEST(Cp437, TheConsoleSettingOverridesTheLocale) {
    struct Case {
        const char* setting;
        const char* lang;
        bool utf8;
    };
    // An empty setting leaves the choice to the locale; a filled one wins in both directions.
    const Case cases[] = {
        {"", "en_GB.UTF-8", true}, {"", "C", false}, {"cp437", "en_GB.UTF-8", false}, {"utf-8", "C", true},
    };
    for (const auto& c : cases) {
        setenv("QUORVEL_CONSOLE", c.setting, 1);
        // LC_ALL and LC_CTYPE take precedence over LANG, so a value from the surrounding shell
        // would hide the row's locale.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(console_wants_utf8(), c.utf8) << c.setting << " " << c.lang;
    }
    unsetenv("QUORVEL_CONSOLE");
}

TEST(CursorTracker, FollowsPositioningAndText) {
    struct Case {
        std::string bytes;
        int row, column; // 0-based
    };
    // Sequences count from 1 and the tracker from 0: 16;48 gives 15, 47, and "abc" moves the
    // column on to 50. Colour and erase sequences leave the position alone.
    const Case cases[] = {
        {"\x1b[16;48H", 15, 47},
        {"\x1b[16;48Habc", 15, 50},
        {"\x1b[5;10Hab\b", 4, 10},
        {"\x1b[5;10Hab\r\n", 5, 0},
        {"\x1b[H", 0, 0},
        {"\x1b[3;3H\x1b[32m\x1b[K", 2, 2},
        {"\x1b[25;2H  x", 24, 4},
    };
    for (const auto& c : cases) {
        CursorTracker tracker;
        tracker.feed(c.bytes.data(), c.bytes.size());
        // substr(1) leaves the leading Escape out of the failure message.
        EXPECT_EQ(tracker.position().row, c.row) << c.bytes.substr(1);
        EXPECT_EQ(tracker.position().column, c.column) << c.bytes.substr(1);
    }
}

} // namespace
} // namespace quorvel::platform
