// "quorvel engine": one answer a line, good lines and bad, and options that
// are no options.
#include <gtest/gtest.h>

#include <regex>

#include "session/visit.h"
#include "support/fake_platform.h"
#include "tools/commands.h"
#include "tools/engine_command.h"

namespace quorvel {
namespace {

// The answers to `lines`, one string each.
std::vector<std::string> answers(const std::vector<std::string>& lines, const tools::EnginePlay& play) {
    // Shared by the reading callback across calls: it hands out one line per call and returns
    // false once the list is used up, which is what ends run_engine. The writing callback stores
    // one string per call, so an answer split over two writes would upset the counts and indexes
    // the test relies on.
    std::size_t next = 0;
    std::vector<std::string> written;
    const int code = tools::run_engine(
        play,
        [&](std::string& line) {
            if (next == lines.size()) return false;
            line = lines[next++];
            return true;
        },
        [&](const std::string& text) { written.push_back(text); });
    EXPECT_EQ(code, 0);
    return written;
}

TEST(EngineCommand, AnswersEachLineWithAMoveNoneOrAnError) {
    tools::EnginePlay play;
    play.limits = engine::SearchLimits {};
    play.limits.depth = 6;
    const std::vector<std::string> written = answers(
        {"B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12", "W:W22:B10,18", "B:W29,30:B25",
         "B:W21:B33", "", "W:WK14,30:BK1,K5"},
        play);
    ASSERT_EQ(written.size(), 6u);
    const std::regex answer("(\\d+)([-x]\\d+)+ -?\\d+ depth \\d+ nodes \\d+ ms \\d+\n");
    // The pattern asks for a move in square numbers, a score that may be negative, then depth,
    // nodes and time, all on one line with its newline.
    EXPECT_TRUE(std::regex_match(written[0], answer)) << written[0];
    EXPECT_TRUE(std::regex_search(written[0], std::regex(" depth 6 "))) << written[0];
    // White's man on 22 jumps 18 to land on 15, then jumps 10 to land on 6. The eighth character
    // compared is the space after the 6, so a longer or shorter path would fail.
    EXPECT_EQ(written[1].substr(0, 8), "22x15x6 ") << written[1];
    // Black's man on 25 can step only to 29 or 30, and both are taken, so there is no move to
    // give.
    EXPECT_EQ(written[2], "none\n");
    EXPECT_EQ(written[3], "error: there is no square 33\n");
    // An empty line still gets an answer of its own and does not end the run, as the sixth answer
    // shows.
    EXPECT_EQ(written[4], "error: no position\n");
    EXPECT_TRUE(std::regex_match(written[5], answer)) << written[5];
}

TEST(EngineCommand, RefusesOptionsOutOfRange) {
    testing::FakePlatform fake;
    platform::install(&fake);
    for (const std::vector<std::string>& words :
         {std::vector<std::string> {"engine", "--level", "11"}, {"engine", "--level", "0"}, {"engine", "--depth", "x"},
          {"engine", "--nodes"}, {"engine", "--movetime", "-5"}, {"engine", "--fast"}}) {
        reset_visit();
        tools::ToolOutput output;
        // The message quotes the option and not its value: words.at(1) is "--level" for both 11
        // and 0, and "--nodes" where the value is left out.
        EXPECT_EQ(tools::run_tool(words, "quorvel", output), 2) << words.at(1);
        EXPECT_NE(output.err.find("quorvel engine: what is \"" + words.at(1) + "\"?"), std::string::npos)
            << output.err;
        EXPECT_NE(output.err.find("quorvel engine [--level N | --depth N | --movetime MS | --nodes N]"),
                  std::string::npos);
    }
    // The fake is a local of this test, so it is taken out again before it goes out of scope.
    platform::install(nullptr);
}

} // namespace
} // namespace quorvel
