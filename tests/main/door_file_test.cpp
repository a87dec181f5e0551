// Reading chain.txt: which lines give which values, and files that are
// short, binary, oversized or written with other line ends.
#include <gtest/gtest.h>

#include "main/door_file.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using testing::Caller;
using testing::TempDir;
using testing::chain_text;

DoorInfo read(const std::string& bytes) {
    TempDir dir;
    dir.write("chain.txt", bytes);
    DoorInfo info;
    EXPECT_EQ(door::read_door_file(dir.file("chain.txt"), info), 0);
    return info;
}

// Replaces line `number` (from 1) of a CR LF chain.txt.
std::string with_line(int number, const std::string& text) {
    std::string lines = chain_text(Caller {});
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = lines.find("\r\n", start) + 2;
    std::size_t end = lines.find("\r\n", start);
    return lines.substr(0, start) + text + lines.substr(end);
}

TEST(DoorFile, ReadsTheLinesItUses) {
    Caller caller;
    caller.user_number = 42;
    caller.name = " Bob Smith";
    caller.width = 132;
    caller.height = 50;
    caller.security = 10;
    caller.ansi = 1;
    caller.remote = 1;
    caller.seconds_left = "1800";
    caller.com_port = 2;
    DoorInfo info = read(chain_text(caller));
    EXPECT_EQ(info.user_number, 42);
    EXPECT_STREQ(info.user_name, " Bob Smith"); // leading blanks belong to the name
    EXPECT_EQ(info.screen_width, 132);
    EXPECT_EQ(info.screen_height, 50);
    EXPECT_EQ(info.security_level, 10);
    EXPECT_EQ(info.ansi, 1);
    EXPECT_EQ(info.remote, 1);
    EXPECT_DOUBLE_EQ(info.seconds_left, 1800.0);
    EXPECT_EQ(info.com_port, 2);
    EXPECT_EQ(info.node, 0) << "a door file of 21 lines names no node";
    std::string with_node = chain_text(caller);
    for (int line = 22; line <= 32; ++line) with_node += line == 32 ? "3\r\n" : "\r\n";
    EXPECT_EQ(read(with_node).node, 3);
}

struct NumberCase {
    int line;
    const char* text;
    int expected;
};

TEST(DoorFile, NumbersAreReadAsAtolCutTo16Bits) {
    const NumberCase cases[] = {
        {1, "   17", 17},   {1, "12abc", 12},  {1, "abc", 0},       {1, "", 0},
        {1, "-5", -5},      {1, "65537", 1},   {11, "255", 255},    {11, "511", 255},
        {11, "256", 0},     {9, " 80", 80},    {21, "+3", 3},       {15, "\t1", 1},
    };
    for (const auto& c : cases) {
        DoorInfo info = read(with_line(c.line, c.text));
        int got = c.line == 1 ? info.user_number
                  : c.line == 9 ? info.screen_width
                  : c.line == 11 ? info.security_level
                  : c.line == 15 ? info.remote
                                 : info.com_port;
        EXPECT_EQ(got, c.expected) << "line " << c.line << " \"" << c.text << "\"";
    }
}

TEST(DoorFile, SecondsLeftIsASinglePrecisionNumber) {
    const std::pair<const char*, double> cases[] = {
        {"90.5", 90.5}, {"59", 59.0}, {" 3600", 3600.0}, {"none", 0.0}, {"nan", 0.0}, {"1e40", 0.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(read(with_line(16, text)).seconds_left, expected) << text;
}

TEST(DoorFile, AcceptsEveryKindOfLineEnd) {
    std::string crlf = chain_text(Caller {});
    std::string lf, cr;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r') continue;
        lf += crlf[i];
    }
    for (char c : lf) cr += c == '\n' ? '\r' : c;
    for (const std::string& bytes : {crlf, lf, cr}) {
        DoorInfo info = read(bytes);
        EXPECT_EQ(info.user_number, 1);
        EXPECT_STREQ(info.user_name, "Sysop");
        EXPECT_EQ(info.screen_width, 80);
        EXPECT_EQ(info.screen_height, 24);
        EXPECT_EQ(info.security_level, 255);
        EXPECT_DOUBLE_EQ(info.seconds_left, 3600.0);
    }
}

TEST(DoorFile, DamagedFilesGiveZerosAndEmptyNames) {
    std::string binary;
    for (int i = 0; i < 2000; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"three lines", "7\r\nAnn\r\n1"},
        {"no line ends", "7 Ann 80 24"},
        {"binary", binary},
        {"name over 87", "7\r\n" + std::string(300, 'N') + "\r\n"},
        {"many short lines", std::string(1500, '\n')},
    };
    for (const auto& [what, bytes] : cases) {
        DoorInfo info = read(bytes);
        EXPECT_LT(std::strlen(info.user_name), static_cast<std::size_t>(k_user_name_size)) << what;
        if (std::string(what) != "binary") {
            EXPECT_EQ(info.screen_width, 0) << what;
            EXPECT_EQ(info.com_port, 0) << what;
        }
    }
    EXPECT_EQ(read("7\r\nAnn\r\n1").user_number, 7);
    EXPECT_STREQ(read("7\r\nAnn\r\n1").user_name, "Ann");
    EXPECT_EQ(std::strlen(read("7\r\n" + std::string(300, 'N') + "\r\n").user_name), 87u);
}

TEST(DoorFile, LinesBeyondTheFirst1024BytesAreNotSeen) {
    // Line 21 starts past byte 1023 because line 20 is long.
    std::string lines = with_line(20, std::string(1100, 'x'));
    EXPECT_EQ(read(lines).com_port, 0);
    EXPECT_EQ(read(with_line(21, "3")).com_port, 3);
}

TEST(DoorFile, AMissingFileIsMinusOne) {
    TempDir dir;
    DoorInfo info;
    EXPECT_EQ(door::read_door_file(dir.file("absent.txt"), info), -1);
}

} // namespace
} // namespace quorvel
