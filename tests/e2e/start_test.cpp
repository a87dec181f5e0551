// The built program started as a board starts it, with its console on a
// pty: the command line, the door file and the terminal check.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/door_setup.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;

// Starts the built program on a pty in a temporary directory and checks how a start that can't
// become a visit ends. Each test calls start(), which runs the program to its end and returns the
// exit code, the console's text and whether the terminal mode is the one from before. The tests
// compare these with what is expected for a missing argument, an absent door file, an unknown word
// and a screen too narrow.
struct Started {
    int exit_code;
    std::string console;
    bool mode_kept;
};

Started start(const TempDir& dir, const std::vector<std::string>& arguments) {
    Pty console;
    std::string mode_before = terminal_mode(console.slave());
    ProgramProcess program(dir.file("quorvel"), arguments, console);
    int code = program.wait();
    // Output can still lie in the pty after the exit, so it is drained before received() is taken.
    console.drain();
    return {code, console.received(), terminal_mode(console.slave()) == mode_before};
}

class Start : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel")); }
    TempDir dir;
};

TEST_F(Start, AWrongCommandLineShowsTheUsage) {
    Started run = start(dir, {});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.console.find("QUORVEL: Usage:  QUORVEL \\path\\chain.txt"), std::string::npos) << run.console;
    EXPECT_TRUE(run.mode_kept);
}

TEST_F(Start, AMissingDoorFileEndsWith255) {
    Started run = start(dir, {dir.file("absent.txt")});
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_NE(run.console.find("Can't read user file '" + dir.file("absent.txt") + "'"), std::string::npos);
}

TEST_F(Start, AWordThatIsNoFileAndNoCommandIsToldSoWithTheCommands) {
    // "chek" is a misspelling and "CHECK" differs from the command by case alone, so neither a
    // near match nor another case may run a command.
    const std::vector<std::string> cases[] = {{"bogus"}, {"chek", "--dir", "/tmp"}, {"CHECK"}};
    for (const auto& arguments : cases) {
        Started run = start(dir, arguments);
        EXPECT_EQ(run.exit_code, 2) << arguments[0];
        EXPECT_NE(run.console.find("unknown command or door file: " + arguments[0] + "\r\n"), std::string::npos)
            << run.console;
        for (const char* command : {"quorvel check", "quorvel repair", "quorvel dump", "quorvel export",
                                    "quorvel log", "quorvel site"})
            EXPECT_NE(run.console.find(command), std::string::npos) << command << "\n" << run.console;
        EXPECT_EQ(run.console.find("Can't read user file"), std::string::npos) << run.console;
        EXPECT_FALSE(dir.exists("QUORVEL.DAT"));
    }
}

TEST_F(Start, ANarrowTerminalIsRefusedAndTheConsoleRestored) {
    Caller caller;
    // One column below the 80 that the refusal asks for.
    caller.width = 79;
    dir.write("chain.txt", chain_text(caller));
    Started run = start(dir, {dir.file("chain.txt")});
    EXPECT_EQ(run.exit_code, 1);
    Screen screen(25, 80);
    screen.feed(run.console);
    EXPECT_TRUE(screen.find_row("QUORVEL: A 24 x 80 ANSI display is required!")) << screen.dump();
    EXPECT_TRUE(run.mode_kept);
    expect_file_sound(dir);
}

} // namespace
} // namespace quorvel
