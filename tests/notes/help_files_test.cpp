// Paging the bulletin and the help files, and whether the bulletin is new.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>

#include "notes/help_files.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"

namespace quorvel {
namespace {

using testing::Screen;

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return text;
}

// The search goes on one character past the last match, so overlapping matches count as well: "aa"
// occurs twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ShowFile : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
    }
    // The caller's screen at the final prompt: the keys, then a space that
    // answers it; the screen is read before the clearing that follows.
    Screen shown(notes::Shown mode, const std::string& content, const std::string& keys) {
        dir.write("QUORVEL.MSG", content);
        // What was sent before goes first, so a test may call this once for each case and see one
        // showing at a time.
        fake.line_output.clear();
        fake.type_on_line(keys + " ");
        EXPECT_EQ(exit_code_of([&] { notes::show_file(mode, "QUORVEL.MSG"); }), -1);
        Screen screen;
        // The cut is at the last home-and-clear, since feeding that one too would leave an empty
        // screen to look at.
        screen.feed(fake.line_output.substr(0, fake.line_output.rfind("\x1b[H\x1b[2J")));
        return screen;
    }
};

TEST_F(ShowFile, AtTheStartOfAVisitPagesTakeOnlyTheSpaceBar) {
    dir.write("QUORVEL.MSG", numbered_lines(40));
    // At 18 lines a page, 40 lines make pages of 18, 18 and 4. Each of the first two q's meets a
    // page prompt and must do nothing until the space after it; the last q is all that is left for
    // the final prompt.
    fake.type_on_line("q q q");
    EXPECT_EQ(exit_code_of([] { notes::show_file(notes::Shown::at_start, "QUORVEL.MSG"); }), -1);
    const std::string& out = fake.line_output;
    EXPECT_EQ(occurrences(out, " Spacebar to continue   \b\b"), 3) << "two page prompts and the final one";
    EXPECT_EQ(occurrences(out, "Q to quit"), 0);
    EXPECT_EQ(occurrences(out, "Line 36"), 1);
    EXPECT_NE(out.find("Line 40"), std::string::npos) << "Q was ignored at the page prompts";
    // Home is 3 bytes and clear is 4, hence the last 7 bytes.
    EXPECT_EQ(out.substr(out.size() - 7), "\x1b[H\x1b[2J") << "the screen is cleared at the end";
}

TEST_F(ShowFile, OnRequestQAtAPagePromptEndsAtOnce) {
    dir.write("QUORVEL.MSG", numbered_lines(40));
    fake.type_on_line(" q");
    EXPECT_EQ(exit_code_of([] { notes::show_file(notes::Shown::on_request, "QUORVEL.MSG"); }), -1);
    const std::string& out = fake.line_output;
    EXPECT_EQ(occurrences(out, " Spacebar to continue   Q to quit   \b\b"), 2);
    EXPECT_EQ(out.find("Line 37"), std::string::npos);
    // The backspaces directly after the blanks tell the plain prompt from the one that offers Q,
    // whose text goes on at that point.
    EXPECT_EQ(occurrences(out, " Spacebar to continue   \b\b"), 0) << "no final prompt after Q";
    EXPECT_EQ(out.substr(out.size() - 7), "\x1b[H\x1b[2J");
}

// The top border takes row 4, the 18 lines take rows 5 to 22 (5 + 17), and the bottom border
// shares row 23 with the prompt. A file of exactly one page must not bring up a page prompt before
// the final one.
TEST_F(ShowFile, PagesHold18LinesInABoxFromRow4) {
    Screen page = shown(notes::Shown::on_request, numbered_lines(18), "");
    EXPECT_EQ(page.text(4, 2, 1), "┌");
    EXPECT_EQ(page.text(5, 3, 6), "Line 1");
    EXPECT_EQ(page.text(22, 3, 7), "Line 18");
    EXPECT_NE(page.row(23).find("Spacebar to continue"), std::string::npos) << page.dump();
    EXPECT_EQ(page.row(23).find("Q to quit"), std::string::npos) << "one page, no page prompt";
}

TEST_F(ShowFile, LinesAreShownByTheTextRules) {
    struct Case {
        std::string line;
        std::string shown; // from column 3
    };
    // A tab runs to the next multiple of four columns: after "a" it gives 3 blanks, after "abcd"
    // it gives 4. A line is cut at 72 characters, a NUL ends it, and a last line without a line
    // end still counts. The NUL case needs its explicit length of 5, or the string would stop at
    // "ab" before the code under test sees it.
    const Case cases[] = {
        {"a\tb", "a   b"},
        {"\tx", "    x"},
        {"abcd\te", "abcd    e"},
        {std::string(100, 'w'), std::string(72, 'w')},
        {std::string("ab\0cd", 5), "ab"},
        {"no line end", "no line end"},
    };
    for (const Case& c : cases) {
        Screen page = shown(notes::Shown::on_request, c.line, "");
        // The inside of the box is 74 columns, 3 to 76, and is compared padded with blanks, so
        // leftovers after the text are caught too. The border in column 77 must stay where it is
        // whatever the line holds.
        EXPECT_EQ(page.text(5, 3, 74), c.shown + std::string(74 - c.shown.size(), ' ')) << c.line;
        EXPECT_EQ(page.text(5, 77, 1), "│");
    }
}

// The 300 characters are read as 255 and 45. The first piece is cut to 72 on row 5, the second
// fills columns 3 to 47 of row 6, and the line end belongs to the second piece, so "next" follows
// on row 7 with no blank row between.
TEST_F(ShowFile, ALineOver255CharactersIsShownAsSeveral) {
    Screen page = shown(notes::Shown::on_request, std::string(300, 'x') + "\r\nnext\r\n", "");
    EXPECT_EQ(page.text(5, 3, 72), std::string(72, 'x'));
    EXPECT_EQ(page.text(6, 3, 45), std::string(45, 'x')) << "the 45 characters past the first 255";
    EXPECT_EQ(page.text(6, 48, 1), " ");
    EXPECT_EQ(page.text(7, 3, 4), "next");
}

// With no line to show, the top border is left out too: row 4 stays empty and the bottom border is
// the first thing drawn.
TEST_F(ShowFile, AnEmptyFileShowsTheBottomAndThePromptOnRow5) {
    Screen page = shown(notes::Shown::on_request, "", "");
    EXPECT_EQ(page.text(5, 2, 1), "└");
    EXPECT_NE(page.row(5).find("Spacebar to continue"), std::string::npos);
    EXPECT_EQ(page.row(4), "");
}

// No key is typed, because no prompt may come up. The output is not cleared first, so opening the
// visit must have sent nothing either.
TEST_F(ShowFile, AMissingFileShowsNothing) {
    EXPECT_EQ(exit_code_of([] { notes::show_file(notes::Shown::on_request, "QUORINFO.HLP"); }), -1);
    EXPECT_EQ(fake.line_output, "");
}

// QUORVEL_DIR names the data directory, apart from the program's, which
// holds the installed copies.
class SharedDataDirectory : public testing::VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
        // Here dir is the data directory, installed the program's folder, and other a place
        // outside both that the links point to.
        setenv("QUORVEL_DIR", dir.path().c_str(), 1);
        visit.program_path = installed.file("quorvel");
        other.write("private", "Another user's secret\r\n");
        other.write("sysops", "The sysop's own help\r\n");
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left set would reach the tests
        // that run after this one.
        unsetenv("QUORVEL_DIR");
        VisitTest::TearDown();
    }
    std::string shown_help() {
        fake.line_output.clear();
        fake.type_on_line(" ");
        EXPECT_EQ(exit_code_of([] { notes::show_file(notes::Shown::on_request, "QUORINFO.HLP"); }), -1);
        return fake.line_output;
    }
    testing::TempDir installed, other;
};

// The link in the data directory stays through the first three steps: the installed copy is shown
// instead of it, then an installed copy that is itself a link, then nothing once no installed copy
// is left. The last step puts a regular file in its place.
TEST_F(SharedDataDirectory, ALinkThereIsNotFollowedButOneBesideTheProgramIsTheSysops) {
    installed.write("QUORINFO.HLP", "Installed help\r\n");
    std::filesystem::create_symlink(other.file("private"), dir.file("QUORINFO.HLP"));
    std::string text = shown_help();
    EXPECT_NE(text.find("Installed help"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;

    std::filesystem::remove(installed.file("QUORINFO.HLP"));
    std::filesystem::create_symlink(other.file("sysops"), installed.file("QUORINFO.HLP"));
    text = shown_help();
    EXPECT_NE(text.find("The sysop's own help"), std::string::npos) << text;

    std::filesystem::remove(installed.file("QUORINFO.HLP"));
    EXPECT_EQ(shown_help(), "") << "nothing, rather than the link";

    // The link is removed first so that the new file takes the name itself.
    std::filesystem::remove(dir.file("QUORINFO.HLP"));
    dir.write("QUORINFO.HLP", "The data directory's help\r\n");
    text = shown_help();
    EXPECT_NE(text.find("The data directory's help"), std::string::npos) << "a regular file there is shown";
}

TEST_F(SharedDataDirectory, ABulletinLinkedThereIsNone) {
    std::filesystem::create_symlink(other.file("private"), dir.file("QUORVEL.MSG"));
    // A value of -1 means no answer is kept yet, so the status is worked out from the directory.
    visit.bulletin_answer = -1;
    EXPECT_EQ(notes::bulletin_status(), notes::Bulletin::none);
    fake.line_output.clear();
    EXPECT_EQ(exit_code_of([] { notes::show_file(notes::Shown::at_start, notes::k_bulletin_file); }), -1);
    EXPECT_EQ(fake.line_output.find("secret"), std::string::npos);
}

class BulletinStatus : public testing::VisitTest {
protected:
    void stamp_bulletin(std::int64_t time) {
        dir.write("QUORVEL.MSG", "news\r\n");
        // Writing the file stamps it with the present time, so its times are set afterwards, in
        // whole seconds like last_on.
        utimbuf times {static_cast<time_t>(time), static_cast<time_t>(time)};
        utime(dir.file("QUORVEL.MSG").c_str(), &times);
    }
};

// A bulletin from the very second of the last call counts as new; it must be at least a second
// earlier to be old.
TEST_F(BulletinStatus, ComparesTheFilesTimeWithTheCallersLastCall) {
    struct Case {
        const char* what;
        bool exists;
        std::int64_t file_minus_last_on;
        notes::Bulletin expected;
    };
    const Case cases[] = {
        {"no bulletin", false, 0, notes::Bulletin::none},
        {"same second", true, 0, notes::Bulletin::new_one},
        {"later", true, 60, notes::Bulletin::new_one},
        {"a second earlier", true, -1, notes::Bulletin::old_one},
    };
    for (const Case& c : cases) {
        visit.bulletin_answer = -1;
        visit.caller_record.last_on = 1766000000;
        // The file of the case before must go, or "no bulletin" would depend on the order of the
        // cases. Removing one that is not there does no harm.
        std::remove(dir.file("QUORVEL.MSG").c_str());
        if (c.exists) stamp_bulletin(1766000000 + c.file_minus_last_on);
        EXPECT_EQ(notes::bulletin_status(), c.expected) << c.what;
    }
}

TEST_F(BulletinStatus, TheFirstAnswerIsKept) {
    stamp_bulletin(1766000000);
    visit.caller_record.last_on = 1766000000;
    EXPECT_EQ(notes::bulletin_status(), notes::Bulletin::new_one);
    // This last call is 9999 seconds after the file's time and would make the bulletin old if the
    // status were worked out again.
    visit.caller_record.last_on = 1766009999;
    EXPECT_EQ(notes::bulletin_status(), notes::Bulletin::new_one);
}

TEST_F(BulletinStatus, TheFileIsFoundWhateverItsCase) {
    dir.write("quorvel.msg", "news\r\n");
    // The file has the present time and last_on is not set here, so the test asks just that a
    // bulletin is found, not whether it is new.
    EXPECT_NE(notes::bulletin_status(), notes::Bulletin::none);
}

} // namespace
} // namespace quorvel
