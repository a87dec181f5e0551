// A caller whose terminal speaks UTF-8 (QUORVEL_CHARSET=utf-8, or the same
// choice on the command line) sees, read with a UTF-8 terminal model, the
// same board and boxes in the same columns and colours as a caller of code
// page 437 read with a code page 437 model.
#include <gtest/gtest.h>

#include "support/door_setup.h"
#include "support/line_visit.h"

namespace quorvel {
namespace {

using namespace testing;

// Bert's screen at his game's board, the visit then left to its end.
Screen board_as_seen(const LineVisitOptions& options, bool utf8) {
    TempDir dir;
    prepare_game_visit(dir);
    LineVisit visit(dir, Caller {.user_number = k_black_player, .name = "Bert Black", .security = 10}, options);
    visit.answer("Your Selection ?", "t");
    visit.wait_for("(Q)uit ");
    visit.drain();
    Screen seen = visit.screen(utf8);
    visit.hang_up();
    visit.end();
    expect_file_sound(dir);
    return seen;
}

TEST(Charset, AUtf8CallerSeesTheBoardAndBoxesOfACodePage437Caller) {
    const Screen cp437 = board_as_seen({}, false);
    ASSERT_TRUE(cp437.find_row("┌")) << cp437.dump();
    struct Case {
        const char* how;
        LineVisitOptions options;
    };
    const Case cases[] = {
        {"QUORVEL_CHARSET on a pty", {.environment = {{"QUORVEL_CHARSET", "utf-8"}}}},
        {"the command line on a telnet line", {.line = LineVisitOptions::Line::telnet, .arguments = {"--charset=utf-8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const Screen utf8 = board_as_seen(c.options, true);
        EXPECT_EQ(utf8.dump(), cp437.dump());
        for (int row = 1; row <= 24; ++row)
            for (int column = 1; column <= 80; ++column) {
                const Cell a = utf8.cell(row, column), b = cp437.cell(row, column);
                ASSERT_TRUE(a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
                            a.blink == b.blink)
                    << "row " << row << ", column " << column;
            }
    }
}

} // namespace
} // namespace quorvel
