// Reading the board's door file: chain.txt, door32.sys and door.sys as the
// boards lay them out, the kind told by the name, the user number judged as
// written, the sysop's level, and files that are short, binary, oversized or
// written with other line ends.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "main/door_file.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using testing::Caller;
using testing::TempDir;
using testing::chain_text;

// Gives the bytes of a stored door file unchanged. Binary mode matters, since the tests depend on
// whether the lines end in CR LF. A file that cannot be opened gives an empty string, not an
// error, so a caller that must know the difference has to check for emptiness itself.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Drops each CR, which turns CR LF ends into plain LF. The tests run many cases a second time on
// the result, with the same expectations.
std::string without_cr(const std::string& bytes) {
    std::string lf;
    for (char c : bytes)
        if (c != '\r') lf += c;
    return lf;
}

// Replaces line `number` (from 1) of a file with CR LF or LF line ends.
std::string with_line(const std::string& lines, int number, const std::string& text) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = lines.find('\n', start) + 1;
    std::size_t end = lines.find_first_of("\r\n", start);
    return lines.substr(0, start) + text + lines.substr(end);
}

// The base of the chain.txt cases is the default caller: user 1, "Sysop", 80 by 24, level 255 and
// 3600 seconds, as AcceptsEveryKindOfLineEnd checks.
std::string with_line(int number, const std::string& text) { return with_line(chain_text(Caller {}), number, text); }

// Reads `bytes` as a door file of that name; the reader's result in `result`.
DoorInfo read_as(const std::string& name, const std::string& bytes, door::DoorFile* result = nullptr) {
    // A new directory for each read, so that no door file of an earlier case can be found in it.
    TempDir dir;
    dir.write(name, bytes);
    DoorInfo info;
    door::DoorFile got = door::read_door_file(dir.file(name), info);
    // A caller that passes no `result` expects success, and the test fails here if the reader
    // refuses the file. A case that expects a refusal must therefore pass `result`. The info is
    // returned either way, as several tests check the fields of a refused file too.
    if (result) *result = got;
    else EXPECT_EQ(got, door::DoorFile::read) << name;
    return info;
}

DoorInfo read(const std::string& bytes) { return read_as("chain.txt", bytes); }

// QUORVEL_SYSOP_LEVEL for one test, unset again at its end.
class SysopLevel {
public:
    // A null level removes the variable instead of leaving it alone, so that a value in the
    // environment the tests are started from cannot change a case that expects the default.
    explicit SysopLevel(const char* level) {
        if (level) setenv("QUORVEL_SYSOP_LEVEL", level, 1);
        else unsetenv("QUORVEL_SYSOP_LEVEL");
    }
    ~SysopLevel() { unsetenv("QUORVEL_SYSOP_LEVEL"); }
};

// Runs one stored file per board through the reader, as stored and with its CRs removed, and
// expects the same fields from both.
TEST(DoorFile, ReadsTheLinesOfEachBoardsFile) {
    struct Case {
        const char* board;
        const char* file;     // under tests/main/door_files
        const char* name_as;  // the file name the board gives it
        int user_number;
        const char* user_name;
        int security_level;
        bool sysop;           // at the default level 255
        int ansi, remote;
        double seconds_left;
        int com_port;
        const char* line;
        int width, height; // 0: what the line reports, else 80 by 24
        int node;
    };
    // The two kinds of door file fill different fields for the connection: door32.sys names a
    // socket in `line` and leaves `com_port` at 0, while door.sys and chain.txt give a port number
    // and an empty `line`. Time is compared in seconds, so the 42 minutes of the first door32.sys
    // become 2520, while the 1745.5 of chain.txt keeps its fraction.
    const Case cases[] = {
        {"Synchronet, telnet caller on socket 7", "synchronet/door32.sys", "door32.sys", 12, "Ann", 90, false, 1, 1,
         42 * 60, 0, "telnet:7", 0, 0, 3},
        {"Mystic, the sysop on socket 9", "mystic/door32.sys", "DOOR32.SYS", 27, "Bobby", 255, true, 1, 1, 60 * 60, 0,
         "telnet:9", 0, 0, 2},
        {"ENiGMA, no handle: the real name", "enigma/door32.sys", "door32.sys", 3, "Cy Young", 20, false, 1, 1,
         120 * 60, 0, "telnet:0", 0, 0, 1},
        {"Synchronet door.sys on COM1, alias", "synchronet/door.sys", "DOOR.SYS", 57, "Dee", 100, false, 1, 1, 1800,
         1, "", 0, 24, 1},
        {"WWIV 5 chain.txt", "wwiv/chain.txt", "CHAIN.TXT", 4, "Ed", 50, false, 1, 1, 1745.5, 1, "", 80, 25, 1},
    };
    // Unsets the variable for the whole loop, since the `sysop` column holds only at the default
    // level of 255.
    SysopLevel level(nullptr);
    for (const Case& c : cases) {
        const std::string bytes = fixture(c.file);
        // Stops at once when a stored file could not be read; otherwise each field below would
        // fail without showing the cause.
        ASSERT_FALSE(bytes.empty()) << c.file;
        for (const std::string& variant : {bytes, without_cr(bytes)}) {
            SCOPED_TRACE(std::string(c.board) + (variant == bytes ? "" : ", LF only"));
            DoorInfo info = read_as(c.name_as, variant);
            EXPECT_EQ(info.user_number, c.user_number);
            EXPECT_STREQ(info.user_name, c.user_name);
            EXPECT_EQ(info.security_level, c.security_level);
            EXPECT_EQ(is_sysop(info), c.sysop);
            EXPECT_EQ(info.ansi, c.ansi);
            EXPECT_EQ(info.remote, c.remote);
            EXPECT_DOUBLE_EQ(info.seconds_left, c.seconds_left);
            EXPECT_EQ(info.com_port, c.com_port);
            EXPECT_EQ(info.line, c.line);
            EXPECT_EQ(info.screen_width, c.width);
            EXPECT_EQ(info.screen_height, c.height);
            EXPECT_EQ(info.node, c.node);
            // Only chain.txt gives both width and height. The door.sys here gives a height of 24
            // but a width of 0, and its size still counts as missing.
            EXPECT_EQ(info.screen_size_missing, std::string(c.file) != "wwiv/chain.txt");
        }
    }
}

TEST(DoorFile, TheKindIsToldByTheNameAlone) {
    // The same door32.sys bytes under other names are read as chain.txt,
    // whose line 1 (comm type 2) is then the user number.
    const std::string bytes = fixture("mystic/door32.sys");
    const std::pair<const char*, int> cases[] = {
        {"door32.sys", 27}, {"Door32.Sys", 27}, {"DOOR32.SYS", 27},
        {"door32.sys.old", 2}, {"chain.txt", 2}, {"info.dat", 2},
    };
    for (const auto& [name, user_number] : cases) EXPECT_EQ(read_as(name, bytes).user_number, user_number) << name;
}

// The lines changed here are 1 (comm type), 2 (socket or descriptor), 7 (handle), 9 (minutes left)
// and 10 (emulation). Each case changes as little as it can of one good file, so a failure points
// at that line.
TEST(DoorFile, Door32SysEdgeCases) {
    const std::string mystic = fixture("mystic/door32.sys");
    struct Case {
        const char* what;
        std::string bytes;
        int remote, ansi;
        double seconds_left;
        const char* line;
        std::size_t name_length; // 0: the file gives no name, and is refused for it
    };
    const std::string five_lines = "2\r\n9\r\n115200\r\nMystic BBS 1.12 A48\r\n27\r\n";
    // Minutes are multiplied by 60 without an upper limit: 99999 gives 5999940 seconds. A handle
    // of 200 characters is cut to 87, and a blank one gives way to the real name of 9 characters.
    // An unknown comm type still counts as remote but leaves `line` empty.
    const Case cases[] = {
        {"5 lines, CR LF", five_lines, 1, 0, 0, "telnet:9", 0},
        {"5 lines, LF", without_cr(five_lines), 1, 0, 0, "telnet:9", 0},
        {"5 lines, no end on the last", five_lines.substr(0, five_lines.size() - 2), 1, 0, 0, "telnet:9", 0},
        {"local", with_line(mystic, 1, "0"), 0, 1, 3600, "", 5},
        {"serial by its descriptor", with_line(mystic, 1, "1"), 1, 1, 3600, "fd:9", 5},
        {"comm type 7: no line the file names", with_line(mystic, 1, "7"), 1, 1, 3600, "", 5},
        {"emulation 0, ASCII", with_line(mystic, 10, "0"), 1, 0, 3600, "telnet:9", 5},
        {"emulation 4", with_line(mystic, 10, "4"), 1, 1, 3600, "telnet:9", 5},
        {"0 minutes left", with_line(mystic, 9, "0"), 1, 1, 0, "telnet:9", 5},
        {"99999 minutes left", with_line(mystic, 9, "99999"), 1, 1, 99999.0 * 60, "telnet:9", 5},
        {"blanks around numbers", with_line(with_line(mystic, 2, " 9 "), 9, "\t60 "), 1, 1, 3600, "telnet:9", 5},
        {"a handle of 200 characters", with_line(mystic, 7, std::string(200, 'H')), 1, 1, 3600, "telnet:9", 87},
        {"a blank handle: the real name", with_line(mystic, 7, "   "), 1, 1, 3600, "telnet:9", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        door::DoorFile result {};
        DoorInfo info = read_as("door32.sys", c.bytes, &result);
        EXPECT_EQ(result, c.name_length == 0 ? door::DoorFile::no_user_name : door::DoorFile::read);
        // Checked for the refused files too: a missing name must not keep the user number from
        // being filled in.
        EXPECT_EQ(info.user_number, 27);
        EXPECT_EQ(info.remote, c.remote);
        EXPECT_EQ(info.ansi, c.ansi);
        EXPECT_DOUBLE_EQ(info.seconds_left, c.seconds_left);
        EXPECT_EQ(info.line, c.line);
        EXPECT_EQ(std::strlen(info.user_name), c.name_length);
    }
}

// The lines changed here are 1 (port), 10 (name), 20 (graphics) and 36 (alias). The alias goes
// before the name, and the name is used when the alias is empty or its line is not there.
TEST(DoorFile, DoorSysEdgeCases) {
    const std::string sync = fixture("synchronet/door.sys");
    struct Case {
        const char* what;
        std::string bytes;
        int remote, com_port, ansi;
        std::string name;
    };
    const Case cases[] = {
        // A socket handle further down changes nothing: COM0: is local.
        {"COM0: and a socket elsewhere", with_line(with_line(sync, 1, "COM0:"), 52, "7"), 0, 0, 1, "Dee"},
        {"COM2 without a colon, in small letters", with_line(sync, 1, " com2"), 1, 2, 1, "Dee"},
        {"NG: no graphics", with_line(sync, 20, "NG"), 1, 1, 0, "Dee"},
        {"gr in small letters", with_line(sync, 20, "gr"), 1, 1, 1, "Dee"},
        {"no alias: the user's name", with_line(sync, 36, ""), 1, 1, 1, "Dora Marsh"},
        {"an alias of 200 characters", with_line(sync, 36, std::string(200, 'A')), 1, 1, 1, std::string(87, 'A')},
        {"only 21 lines", sync.substr(0, sync.find("N\r\n", sync.find("GR"))), 1, 1, 1, "Dora Marsh"},
    };
    for (const Case& c : cases) {
        for (const std::string& bytes : {c.bytes, without_cr(c.bytes)}) {
            SCOPED_TRACE(std::string(c.what) + (bytes == c.bytes ? "" : ", LF only"));
            door::DoorFile result {};
            DoorInfo info = read_as("door.sys", bytes, &result);
            // The case is picked out by its text, so a change to that text in the table must be
            // made here as well.
            if (std::string(c.what) == "only 21 lines") {
                EXPECT_EQ(result, door::DoorFile::no_user_number) << "line 26 is missing";
            } else {
                EXPECT_EQ(result, door::DoorFile::read);
                EXPECT_EQ(info.user_number, 57);
            }
            // These hold for the cut file too, although it is refused: what its lines do give is
            // still filled in.
            EXPECT_EQ(info.remote, c.remote);
            EXPECT_EQ(info.com_port, c.com_port);
            EXPECT_EQ(info.ansi, c.ansi);
            EXPECT_EQ(info.user_name, c.name);
            EXPECT_EQ(info.screen_height, 24);
        }
    }
}

// Puts each text on the line where that kind keeps the user number, 1, 5 or 26, and expects the
// same verdict from all three readers.
TEST(DoorFile, TheUserNumberIsJudgedAsWrittenInEveryKind) {
    struct Kind {
        const char* name;
        std::string bytes;
        int line;
    };
    const Kind kinds[] = {
        {"chain.txt", chain_text(Caller {}), 1},
        {"door32.sys", fixture("mystic/door32.sys"), 5},
        {"door.sys", fixture("synchronet/door.sys"), 26},
    };
    // The second value is the number expected, and 0 means the file is refused. Only 1 to 32767
    // passes, with blanks around it, a plus sign or trailing letters allowed. The range must be
    // judged before any cut to 16 bits: 65537 would otherwise become user 1, another person's
    // account. The longest texts lie outside a 64-bit integer, the last two by just one.
    const std::pair<const char*, int> numbers[] = {
        {"1", 1},         {"32767", 32767}, {" 12 ", 12},  {"12abc", 12},  {"+3", 3},
        {"", 0},          {"0", 0},         {"abc", 0},    {"-5", 0},      {"32768", 0},
        {"65537", 0},     {"99999999999999999999999", 0}, {"9223372036854775808", 0}, {"-9223372036854775809", 0},
    };
    for (const Kind& kind : kinds) {
        for (const auto& [text, valid] : numbers) {
            SCOPED_TRACE(std::string(kind.name) + " \"" + text + "\"");
            door::DoorFile result {};
            DoorInfo info = read_as(kind.name, with_line(kind.bytes, kind.line, text), &result);
            EXPECT_EQ(result, valid ? door::DoorFile::read : door::DoorFile::no_user_number);
            if (valid) {
                EXPECT_EQ(info.user_number, valid);
            }
        }
        // An empty file lacks both number and name. The result names the number, so that is judged
        // first.
        door::DoorFile result {};
        read_as(kind.name, "", &result);
        EXPECT_EQ(result, door::DoorFile::no_user_number) << kind.name << " empty";
    }
}

TEST(DoorFile, AFileWithoutANameIsRefusedUnlessItsAliasGivesOne) {
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        door::DoorFile result;
        const char* user_name;
    };
    const std::string door_sys = fixture("synchronet/door.sys");
    const std::string door32_sys = fixture("mystic/door32.sys");
    const Case cases[] = {
        {"chain.txt, name empty", "chain.txt", with_line(2, ""), door::DoorFile::no_user_name, ""},
        {"chain.txt, name blank", "chain.txt", with_line(2, "   "), door::DoorFile::no_user_name, ""},
        {"door32.sys, real name and handle empty", "door32.sys", with_line(with_line(door32_sys, 6, ""), 7, ""),
         door::DoorFile::no_user_name, ""},
        {"door32.sys, only the handle", "door32.sys", with_line(door32_sys, 6, ""), door::DoorFile::read, "Bobby"},
        {"door.sys, name and alias empty", "door.sys", with_line(with_line(door_sys, 10, ""), 36, ""),
         door::DoorFile::no_user_name, ""},
        {"door.sys, only the alias", "door.sys", with_line(with_line(door_sys, 10, ""), 36, "Zed"), door::DoorFile::read,
         "Zed"},
    };
    for (const Case& c : cases) {
        door::DoorFile result {};
        DoorInfo info = read_as(c.name, c.bytes, &result);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.result == door::DoorFile::read) {
            EXPECT_STREQ(info.user_name, c.user_name) << c.what;
        }
    }
}

TEST(DoorFile, TheSysopIsFromTheLevelTheBoardUses) {
    struct Case {
        const char* file;
        const char* level;        // the file's security level
        const char* sysop_level;  // QUORVEL_SYSOP_LEVEL, nullptr when unset
        bool sysop;
    };
    // In door32.sys and door.sys a caller is sysop at the set level or above, so 100 passes at 99
    // and 511 passes at the default 255. A setting of "x", "0" or "-5" does not become the
    // threshold: with 0 a caller of level 90 would be sysop, and with -5 one of level -1.
    const Case cases[] = {
        {"door32.sys", "255", nullptr, true},  {"door32.sys", "254", nullptr, false},
        {"door32.sys", "90", "90", true},      {"door32.sys", "89", "90", false},
        {"door32.sys", "100", "99", true},     {"door32.sys", "511", nullptr, true},
        {"door32.sys", "256", nullptr, true},  {"door32.sys", "90", "x", false},
        {"door32.sys", "90", "0", false},      {"door32.sys", "-1", "-5", false},
        {"door.sys", "100", "100", true},      {"door.sys", "99", "100", false},
        {"door.sys", "255", nullptr, true},
        // chain.txt as ever: 255 in the low 8 bits, whatever the sysop set.
        {"chain.txt", "255", "90", true},      {"chain.txt", "511", nullptr, true},
        {"chain.txt", "100", "90", false},     {"chain.txt", "256", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " level " + c.level + " from " + (c.sysop_level ? c.sysop_level : "unset"));
        SysopLevel level(c.sysop_level);
        std::string bytes = std::string(c.file) == "door32.sys" ? with_line(fixture("mystic/door32.sys"), 8, c.level)
                            : std::string(c.file) == "door.sys" ? with_line(fixture("synchronet/door.sys"), 15, c.level)
                                                                : with_line(11, c.level);
        EXPECT_EQ(is_sysop(read_as(c.file, bytes)), c.sysop);
    }
}

TEST(DoorFile, ChainTxtReadsTheLinesItUses) {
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
    EXPECT_EQ(info.line, "");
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

TEST(DoorFile, ChainTxtNumbersAreReadAsAtolCutTo16Bits) {
    // 65616 is 65536 + 80, so a width cut to 16 bits is 80. The security level keeps only its low
    // 8 bits: 511 gives 255 and 256 gives 0. Digits are read up to the first other character, and
    // a sign counts, so the port may be -1.
    const NumberCase cases[] = {
        {1, "   17", 17},  {1, "12abc", 12},  {11, "255", 255},  {11, "511", 255},  {11, "256", 0},
        {9, " 80", 80},    {21, "+3", 3},     {15, "\t1", 1},    {9, "65616", 80},  {21, "-1", -1},
    };
    for (const auto& c : cases) {
        DoorInfo info = read(with_line(c.line, c.text));
        // Any line not named here is compared with `com_port`, so a case for a further line needs
        // its own branch.
        int got = c.line == 1    ? info.user_number
                  : c.line == 9  ? info.screen_width
                  : c.line == 11 ? info.security_level
                  : c.line == 15 ? info.remote
                                 : info.com_port;
        EXPECT_EQ(got, c.expected) << "line " << c.line << " \"" << c.text << "\"";
    }
}

TEST(DoorFile, SecondsLeftIsASinglePrecisionNumber) {
    // 1e40 is above the largest single-precision value, about 3.4e38, and gives 0 rather than
    // infinity. "nan" gives 0 as well, so the time left is a finite number in each case.
    const std::pair<const char*, double> cases[] = {
        {"90.5", 90.5}, {"59", 59.0}, {" 3600", 3600.0}, {"none", 0.0}, {"nan", 0.0}, {"1e40", 0.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(read(with_line(16, text)).seconds_left, expected) << text;
}

TEST(DoorFile, AcceptsEveryKindOfLineEnd) {
    std::string crlf = chain_text(Caller {});
    std::string lf = without_cr(crlf), cr;
    // Built from the LF text and not from the CR LF one, which would put two CRs after each line
    // and so an empty line between any two.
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

TEST(DoorFile, DamagedFilesGiveZerosAndShortNames) {
    std::string binary = "7\r\n";
    for (int i = 0; i < 2000; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    struct Case {
        const char* what;
        std::string bytes;
        std::string name; // the name field's first 87 bytes
    };
    const Case cases[] = {
        {"three lines", "7\r\nAnn\r\n1", "Ann"},
        // Its second line starts with a NUL, where a name ends.
        {"binary", binary, ""},
        {"name of 200", "7\r\n" + std::string(200, 'N') + "\r\n", std::string(87, 'N')},
        {"many short lines", "7" + std::string(1500, '\n'), ""},
    };
    for (const Case& c : cases) {
        door::DoorFile result {};
        DoorInfo info = read_as("chain.txt", c.bytes, &result);
        // Without a name on line 2 it is refused.
        EXPECT_EQ(result, c.name.empty() ? door::DoorFile::no_user_name : door::DoorFile::read) << c.what;
        EXPECT_EQ(info.user_number, 7) << c.what;
        // Takes the whole array and not just the C string, so the bytes after a short name are
        // compared as well: they must be NUL up to the 87th, with nothing left over from the file.
        const std::string field(info.user_name, sizeof info.user_name);
        EXPECT_EQ(field.substr(0, 87), c.name + std::string(87 - c.name.size(), '\0')) << c.what;
        EXPECT_EQ(field.back(), '\0') << c.what << ": the name ends in the field";
        // The binary file is left out because its later lines are arbitrary bytes, which may
        // happen to begin with digits.
        if (std::string(c.what) != "binary") {
            EXPECT_EQ(info.screen_width, 0) << c.what;
            EXPECT_EQ(info.com_port, 0) << c.what;
        }
    }
}

TEST(DoorFile, ChainTxtLinesBeyondTheFirst1024BytesAreNotSeen) {
    // Line 21 starts past byte 1023 because line 20 is long.
    std::string lines = with_line(20, std::string(1100, 'x'));
    EXPECT_EQ(read(lines).com_port, 0);
    EXPECT_EQ(read(with_line(21, "3")).com_port, 3);
}

TEST(DoorFile, AMissingFileIsUnreadable) {
    TempDir dir;
    DoorInfo info;
    // The directory exists but is empty. Each kind must report this as unreadable, apart from the
    // results for a file that was read but lacks a number or a name.
    for (const char* name : {"chain.txt", "door32.sys", "door.sys"})
        EXPECT_EQ(door::read_door_file(dir.file(name), info), door::DoorFile::unreadable) << name;
}

} // namespace
} // namespace quorvel
