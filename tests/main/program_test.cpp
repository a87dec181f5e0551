// The command line, the exit codes of the early ways out, and the local
// terminal put back on each of them.
#include <gtest/gtest.h>

#include <utime.h>

#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;

// The blank lines before and after belong to the expected text, since the whole string is searched
// for in the output.
const std::string k_usage = "\r\n\r\nQUORVEL: Usage:  QUORVEL \\path\\chain.txt\r\n\r\n\r\n";

// Exit code 1 stands for a refused command line, 100 for one that was accepted and led to a visit,
// and 0 for one that finished without a visit. A charset is taken only after the path and only as
// utf-8, in either case, or cp437; an empty or unknown one is refused. The flag has to match
// exactly apart from its case, so " -M" and "-MM" fail. After -M the next argument is taken as a
// path, so "--help" there is a door file that cannot be read: 255.
TEST(CommandLine, OnlyAPathWithACharsetOrAFlagAndAPathAreAccepted) {
    struct Case {
        std::vector<std::string> arguments; // after argument 0
        int exit_code;
    };
    const Case cases[] = {
        {{}, 1},
        {{"-M"}, 1},
        {{"-m"}, 1},
        {{"-x", "chain.txt"}, 1},
        {{"-MM", "chain.txt"}, 1},
        {{" -M", "chain.txt"}, 1},
        {{"chain.txt", "extra", "more"}, 1},
        {{"chain.txt", "extra"}, 1},
        {{"chain.txt", "--charset=latin1"}, 1},
        {{"chain.txt", "--charset="}, 1},
        {{"chain.txt", "--charset=utf-8", "more"}, 1},
        {{"-M", "chain.txt", "--charset=utf-8"}, 1},
        {{"chain.txt", "--charset=UTF-8"}, 100}, // a visit, ended by the idle limit
        {{"chain.txt", "--charset=cp437"}, 100},
        {{"-M", "chain.txt"}, 0},
        {{"-m", "chain.txt"}, 0},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--help", "chain.txt"}, 1},
        {{"-M", "--help"}, 255},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("chain.txt", chain_text(Caller {}));
        std::vector<std::string> arguments {dir.file("quorvel")};
        // An argument that is exactly "chain.txt" becomes the path of the file just written; the
        // others are passed on as they stand.
        for (const auto& a : c.arguments) arguments.push_back(a == "chain.txt" ? dir.file(a) : a);
        // No keys are queued, so an accepted visit runs into the idle limit instead of waiting for
        // ever.
        FakePlatform fake;
        EXPECT_EQ(run_program(fake, arguments), c.exit_code) << ::testing::PrintToString(c.arguments);
        if (c.exit_code == 1) {
            EXPECT_NE(fake.console_output.find(k_usage), std::string::npos) << fake.console_output;
        }
        // `console_raw` is the state at the end, while `console_was_raw` in other tests records
        // that raw mode was entered at some time. Here it may have been entered, but must be left
        // again on every way out.
        EXPECT_FALSE(fake.console_raw);
    }
}

TEST(CommandLine, HelpAndVersionAreShownWithoutAVisit) {
    TempDir dir;
    FakePlatform fake;
    EXPECT_EQ(run_program(fake, {dir.file("quorvel"), "--help"}), 0);
    for (const char* word : {"quorvel DOORFILE", "quorvel -M DOORFILE", "chain.txt", "door32.sys", "door.sys",
                             "QUORVEL_DIR", "QUORVEL_LINE", "telnet:N", "QUORVEL_COM1", "QUORVEL_SYSOP_LEVEL",
                             "QUORVEL_CHARSET", "--charset=utf-8", "QUORVEL_CONSOLE",
                             "check|repair|backup|dump|export|log|site|house|league|engine [...]"})
        EXPECT_NE(fake.console_output.find(word), std::string::npos) << word;
    EXPECT_FALSE(fake.console_was_raw);
    EXPECT_FALSE(dir.exists("QUORVEL.DAT"));

    // A second platform keeps the help text out of this output, so the version line can be
    // compared as a whole.
    FakePlatform version;
    EXPECT_EQ(run_program(version, {dir.file("quorvel"), "--version"}), 0);
    EXPECT_EQ(version.console_output, "quorvel " QUORVEL_TEST_VERSION "\n");
}

// The file is read before the terminal is prepared, so this way out has nothing to put back.
TEST(CommandLine, AnUnreadableDoorFileEndsWith255) {
    TempDir dir;
    FakePlatform fake;
    EXPECT_EQ(run_program(fake, {dir.file("quorvel"), dir.file("missing.txt")}), 255);
    EXPECT_NE(fake.console_output.find("\r\n\r\nCan't read user file '" + dir.file("missing.txt") + "'\r\n\r\n"),
              std::string::npos);
    EXPECT_FALSE(fake.console_was_raw) << "the local terminal is never touched before the visit opens";
}

TEST(TerminalCheck, TooSmallOrNotAnsiIsRefusedAfterTheVisitOpened) {
    struct Case {
        int width, height, ansi;
    };
    // Each case misses one requirement by the least amount: one column, one row, or ANSI. This
    // shows that the limits are 80 and 24 themselves and that each is tested alone.
    for (const Case c : {Case {79, 24, 1}, Case {80, 23, 1}, Case {80, 24, 0}}) {
        TempDir dir;
        Caller caller;
        caller.width = c.width;
        caller.height = c.height;
        caller.ansi = c.ansi;
        FakePlatform fake;
        EXPECT_EQ(run_visit(fake, dir, caller), 1);
        EXPECT_NE(fake.console_output.find("\r\n\r\nQUORVEL: A 24 x 80 ANSI display is required!\r\n\r\n\r\n"),
                  std::string::npos)
            << c.width << "x" << c.height << " ansi " << c.ansi;
        // Unlike an unreadable door file, this refusal comes after raw mode was entered, so both
        // halves matter: it was set, and it was put back.
        EXPECT_TRUE(fake.console_was_raw);
        EXPECT_FALSE(fake.console_raw) << "the local terminal is put back";
    }
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

using namespace testing;

// Whole visits of a caller on COM1.
struct WholeVisit : public ::testing::Test {
    // The platform is new for each call but `dir` stays, so successive calls are successive visits
    // of one caller to the same data file.
    int visit_with(const std::string& keys) {
        fake = FakePlatform {};
        Caller caller;
        caller.remote = 1;
        caller.com_port = 1;
        caller.security = 10;
        fake.type_on_line(keys);
        return run_visit(fake, dir, caller);
    }
    TempDir dir;
    FakePlatform fake;
};

TEST_F(WholeVisit, AFirstTimeCallerSeesTheBulletinAndIsAskedToStayListed) {
    dir.write("QUORVEL.MSG", "Welcome to the board\r\n");
    // The bulletin is given an old time stamp, so it is not news to a caller who has been here
    // before. One written just now could count as new and be shown on the third visit as well.
    utimbuf long_ago {1700000000, 1700000000};
    utime(dir.file("QUORVEL.MSG").c_str(), &long_ago);
    // The space leaves the bulletin, q the main menu, and n declines to remain listed.
    EXPECT_EQ(visit_with(" qn"), 0);
    EXPECT_NE(fake.line_output.find("Welcome to the board"), std::string::npos);
    EXPECT_NE(fake.line_output.find("Would you like to remain"), std::string::npos);
    // A list head of 0 is an empty list: no player is left, which is why the next visit treats the
    // caller as new.
    EXPECT_EQ(visit_store().header().list_head[type_player], 0) << "N took the record away";

    EXPECT_EQ(visit_with(" qy"), 0);
    EXPECT_NE(fake.line_output.find("Welcome to the board"), std::string::npos) << "new again, so the bulletin again";
    EXPECT_NE(visit_store().header().list_head[type_player], 0);

    // q alone is enough now: there is no bulletin to leave and no question to answer.
    EXPECT_EQ(visit_with("q"), 0);
    EXPECT_EQ(fake.line_output.find("Welcome to the board"), std::string::npos) << "an old bulletin is not shown";
    EXPECT_EQ(fake.line_output.find("Would you like to remain"), std::string::npos);
}

} // namespace
} // namespace quorvel
