// One-key answers and the line editor: what the caller types, what the
// field holds and what the caller sees echoed.
#include <gtest/gtest.h>

#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/terminal.h"

namespace quorvel {
namespace {

using namespace terminal;

class LineEntry : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
        terminal::state().screen.last_status_time = fake.mono_ms; // no status line redraw in these short dialogues
    }
};

TEST_F(LineEntry, AStarAcceptsAnyKeyAsTheLetterAfterIt) {
    struct Case {
        const char* allowed;
        const char* keys;
        char answer;
    };
    // With a star, a key not listed gives the letter after it: for YQ*N both x and Enter give N,
    // while q still gives Q. Without a star such keys are passed over in silence: in the fifth
    // case x, 1, Enter and the blank are skipped before y gives Y. Letters match in either case
    // and come back as capitals.
    const Case cases[] = {
        {"YQ*N", "y", 'Y'}, {"YQ*N", "q", 'Q'}, {"YQ*N", "x", 'N'}, {"YQ*N", "\r", 'N'},
        {"YNQ", "x1\r y", 'Y'}, {" Q", "aQ", 'Q'}, {" ", "q ", ' '},
    };
    for (const Case& c : cases) {
        fake.line_output.clear();
        fake.type_on_line(c.keys);
        EXPECT_EQ(get_choice(c.allowed), c.answer) << c.allowed << " " << c.keys;
        EXPECT_EQ(fake.line_output, std::string(1, c.answer)) << "only the accepted key is echoed";
    }
}

TEST_F(LineEntry, EnterIsTakenWithoutAnEcho) {
    for (const char* key : {"\n", "\r"}) { // an LF right after a CR would be the rest of its Enter
        fake.line_output.clear();
        fake.type_on_line(key);
        // Both line ends are in the allowed list, and the answer is the very byte typed: CR and LF
        // are not folded into one.
        EXPECT_EQ(get_choice("12345678Q\r\n"), key[0]);
        EXPECT_EQ(fake.line_output, "") << "a line feed on row 24 would scroll the board";
    }
}

TEST_F(LineEntry, FieldsTakeWhatTheirFlagsAllow) {
    struct Case {
        const char* what;
        int flags, maximum;
        std::string keys;
        const char* result;
    };
    // The flags add up: 0x01 takes text, 0x02 digits, 0x04 more keeps leading zeros, 0x08 more
    // lets ? be the answer, and 0x10 more takes hexadecimal digits, stored in lower case. Q in a
    // numeric field and an allowed ? end the entry without Enter and replace what was typed, so
    // 12q leaves nothing and 1? leaves only the ?.
    const Case cases[] = {
        {"numeric drops a leading zero", 0x02, 5, "012\r", "12"},
        {"numeric with leading zeros", 0x06, 5, "012\r", "012"},
        {"numeric Q cancels at once", 0x02, 5, "12q", ""},
        {"numeric ? as an answer", 0x0A, 5, "1?", "?"},
        {"numeric ? not allowed", 0x02, 5, "?5\r", "5"},
        {"numeric ignores letters", 0x02, 5, "a1F\r", "1"},
        {"hexadecimal", 0x16, 3, "F8\r", "f8"},
        {"at most the maximum", 0x01, 3, "abcd\n", "abc"},
        {"backspace on an empty field", 0x01, 5, "\b\bab\b\r", "a"},
        {"delete as backspace", 0x01, 5, "ab\x7f\r", "a"},
        {"ctrl-x starts again", 0x01, 5, "ab\x18" "c\r", "c"},
        {"no control bytes in text", 0x01, 10, "a\x1b\x07\x01\x9b" "b\r", "ab"},
        {"q is text in a text field", 0x01, 5, "Qq?\r", "Qq?"},
    };
    for (const Case& c : cases) {
        fake.type_on_line(c.keys);
        // The field starts out filled to show that the editor begins empty: no result keeps any of
        // the old text.
        std::string buffer = "old";
        edit_field(buffer, c.maximum, c.flags, 10, 20);
        EXPECT_EQ(buffer, c.result) << c.what;
    }
}

TEST_F(LineEntry, TheFieldIsDrawnEchoedAndRedrawn) {
    testing::Screen caller;
    fake.type_on_line("abc\b\r");
    std::string buffer;
    edit_field(buffer, 5, 0x01, 10, 20);
    caller.feed(fake.line_output);
    // The field's five columns are 21 to 25, with a blank on either side. The backspace turns the
    // c back into an underscore.
    EXPECT_EQ(caller.text(10, 20, 7), " ab___ ");

    fake.type_on_line("xy\x18z\r");
    edit_line(buffer, 30, 0x01);
    // The output was not cleared, so the first dialogue is replayed before the second; the last
    // bytes sent decide what row 16 shows.
    caller.feed(fake.line_output);
    // Thirty columns and two blanks make 32, which leaves 3 of the box's 38 on each side: 21 + 3
    // is column 24. Ctrl-x has wiped the xy, so z stands before 29 underscores.
    EXPECT_EQ(caller.text(16, 24, 32), " z" + std::string(29, '_') + " ") << "centred in the menu box's border";
    EXPECT_EQ(buffer, "z");
}

} // namespace
} // namespace quorvel
