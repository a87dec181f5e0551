// The built program's engine command played move by move, as a match
// program plays it: each answer arrives before the next line is typed.
#include <gtest/gtest.h>

#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(EngineLines, EachAnswerComesAtOnceAndTheEndOfInputEndsTheCommand) {
    Pty console;
    ProgramProcess program(QUORVEL_BINARY, {"engine", "--depth", "5"}, console);
    console.type("B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12\n");
    EXPECT_NE(console.read_until(" depth 5 nodes ").find(" depth 5 nodes "), std::string::npos)
        << console.received();
    console.type("W:W22:B10,18\n");
    EXPECT_NE(console.read_until("22x15x6 ").find("22x15x6 "), std::string::npos) << console.received();
    console.type("B:W9:B1,1\n");
    EXPECT_NE(console.read_until("error: square 1 is given twice").find("error: square 1 is given twice"),
              std::string::npos)
        << console.received();
    console.type("\x04"); // end of input
    EXPECT_EQ(program.wait(), 0);
}

} // namespace
} // namespace quorvel
