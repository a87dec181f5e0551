// Visits started from a door32.sys or a door.sys: who the sysop is, the name
// on row 2 and in the player record, the screen size a file leaves open, and
// the refusals of a file that names nobody or a line this process does not
// hold.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/records.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_run.h"
#include "terminal/terminal.h"

namespace quorvel {
namespace {

using namespace testing;

// A door32.sys as Mystic writes it; comm type 0 keeps the visit local.
std::string door32(int comm_type, int handle, const std::string& user_number, const std::string& handle_name,
                   int level, const std::string& minutes = "60") {
    // Eleven lines in a fixed order, each ended by CR LF. The seventh is `handle_name`; the sixth
    // is the fixed "Real Name", so a test that wants a file with no name at all has to blank that
    // line as well.
    std::string text;
    for (const std::string& line : {std::to_string(comm_type), std::to_string(handle), std::string("115200"),
                                    std::string("Mystic BBS 1.12 A48"), user_number, std::string("Real Name"),
                                    handle_name, std::to_string(level), minutes, std::string("1"),
                                    std::string("1")})
        text += line + "\r\n";
    return text;
}

// The 52 lines of a door.sys for a local caller.
std::string door_sys(const std::string& user_number, const std::string& name, int level) {
    std::vector<std::string> lines(52, "0");
    lines[0] = "COM0:";
    lines[9] = name;
    lines[14] = std::to_string(level);
    lines[17] = "3600";
    lines[19] = "GR";
    lines[20] = "24";
    lines[25] = user_number;
    lines[35] = "";
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Reads the record straight from the data file, past the program's own store, so a test sees what
// a visit really left on disk. When the file ends before the record, the result stays all zero; a
// `record_type` of 0 therefore also stands for "no such record".
PlayerRecord stored_player(const TempDir& dir, int record_number) {
    PlayerRecord player {};
    std::string bytes = dir.read("QUORVEL.DAT");
    // Records are `k_record_size` bytes apart and number 0 takes the first slot, so record 1
    // begins at byte `k_record_size`.
    std::size_t at = static_cast<std::size_t>(record_number) * k_record_size;
    if (bytes.size() >= at + sizeof player) std::memcpy(&player, bytes.data() + at, sizeof player);
    return player;
}

// Runs the whole program on a door file written into a temporary directory. `visit_from` replaces
// the platform at each call but keeps `dir`, so QUORVEL.DAT carries over from one visit to the
// next within a test. A test that needs a new data file for every case must remove it itself.
class DoorVisit : public ::testing::Test {
protected:
    // The environment belongs to the process and outlives the test. Clearing it here, also after a
    // failed assertion, keeps one test's settings out of the next.
    void TearDown() override {
        unsetenv("QUORVEL_SYSOP_LEVEL");
        unsetenv("QUORVEL_LINE");
    }
    // A visit from the door file `name` holding `bytes`.
    int visit_from(const std::string& name, const std::string& bytes, const std::string& keys = "q",
                   const char* flag = nullptr) {
        // Drops the output, the keys and the flags of the previous visit, so the checks that
        // follow concern this run alone.
        fake = FakePlatform {};
        dir.write(name, bytes);
        if (keys_on_line) fake.type_on_line(keys);
        else fake.type_locally(keys);
        // The order is that of a real command line: the program's path in the temporary directory,
        // the flag if there is one, then the door file.
        std::vector<std::string> arguments {dir.file("quorvel")};
        if (flag) arguments.push_back(flag);
        arguments.push_back(dir.file(name));
        return run_program(fake, arguments);
    }
    // gtest builds a new fixture for each test, so no data file is shared between tests.
    TempDir dir;
    FakePlatform fake;
    bool keys_on_line = false;
};

// The levels sit on both sides of the limit: with QUORVEL_SYSOP_LEVEL at 90, level 90 is the sysop
// and 89 is not, so the comparison includes the limit. The case with `nullptr` removes the
// variable and shows that 255 is enough without it.
TEST_F(DoorVisit, TheSysopIsFromTheBoardsLevel) {
    struct Case {
        const char* file;
        int level;
        const char* sysop_level;
        bool sysop;
    };
    const Case cases[] = {
        {"door32.sys", 90, "90", true},   {"door32.sys", 89, "90", false}, {"door32.sys", 255, nullptr, true},
        {"DOOR.SYS", 100, "100", true},   {"DOOR.SYS", 99, "100", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.level));
        if (c.sysop_level) setenv("QUORVEL_SYSOP_LEVEL", c.sysop_level, 1);
        else unsetenv("QUORVEL_SYSOP_LEVEL");
        // The comparison is exact, so "DOOR.SYS" falls to the door.sys builder. The upper-case
        // name also shows that the program recognises the file type whatever the case.
        std::string bytes = std::string(c.file) == "door32.sys" ? door32(0, 0, "7", "Ann", c.level)
                                                                : door_sys("7", "Ann", c.level);
        // q leaves the main menu and y answers the question put to a new player, whether he wants
        // to remain listed. With n his record would be taken away and the check of record 1 below
        // would fail.
        EXPECT_EQ(visit_from(c.file, bytes, "qy"), 0);
        EXPECT_EQ(fake.console_output.find("S  Sysop functions") != std::string::npos, c.sysop);
        EXPECT_EQ(stored_player(dir, 1).user_number, 7);
    }
}

TEST_F(DoorVisit, AScreenSizeTheFileDoesNotGiveIs80By24) {
    auto with_length = [](const std::string& length) {
        std::string text = door_sys("7", "Ann", 10);
        std::size_t start = 0;
        for (int i = 1; i < 21; ++i) start = text.find('\n', start) + 1;
        return text.substr(0, start) + length + text.substr(text.find('\n', start));
    };
    auto chain = [](int width, int height) {
        return testing::chain_text({.user_number = 7, .name = "Ann", .width = width, .height = height, .security = 10});
    };
    // A size of 0 means "not given" and is filled in for each dimension alone: 132 by 0 becomes
    // 132 by 24, and 0 by 50 becomes 80 by 50. A size that is given but too small, such as 20
    // lines or 40 columns, is kept as it is and the visit refused with exit code 1.
    const struct {
        const char* what;
        std::string file, bytes;
        int exit_code, width, height;
    } cases[] = {
        {"door32.sys", "door32.sys", door32(0, 0, "7", "Ann", 10), 0, 80, 24},
        {"door.sys of 30 lines", "door.sys", with_length("30"), 0, 80, 30},
        {"door.sys of 0 lines", "door.sys", with_length("0"), 0, 80, 24},
        {"door.sys of 20 lines", "door.sys", with_length("20"), 1, 80, 20},
        {"chain.txt of 0 by 0", "chain.txt", chain(0, 0), 0, 80, 24},
        {"chain.txt of 132 by 0", "chain.txt", chain(132, 0), 0, 132, 24},
        {"chain.txt of 0 by 50", "chain.txt", chain(0, 50), 0, 80, 50},
        {"chain.txt of 40 by 24", "chain.txt", chain(40, 24), 1, 40, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(visit_from(c.file, c.bytes, "qy"), c.exit_code);
        // `visit` is global and still holds the door data after the program has ended, for a
        // refused visit too.
        EXPECT_EQ(visit.door.screen_width, c.width);
        EXPECT_EQ(visit.door.screen_height, c.height);
        EXPECT_EQ(fake.console_output.find("A 24 x 80 ANSI display is required!") != std::string::npos,
                  c.exit_code == 1);
    }
}

// The shorter of two limits counts: 12 minutes from the board stay 12, while 99999 are cut to the
// 30 of a new data file. With 0 the visit still exits with code 0, but the caller is told that his
// time has run out.
TEST_F(DoorVisit, TheMinutesTheBoardLeavesLimitTheVisit) {
    const struct {
        const char* minutes;
        int visit_minutes;
        bool ran_out;
    } cases[] = {
        {"0", 0, true},       // told at the first look at the clock
        {"12", 12, false},
        {"99999", 30, false}, // the daily limit of a new data file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        // Without this the later cases would find the player of the case before, whose earlier
        // visit could count against the daily limit. It also makes him new again, so the y in the
        // keys has its question to answer.
        std::filesystem::remove(dir.file("QUORVEL.DAT"));
        EXPECT_EQ(visit_from("door32.sys", door32(0, 0, "7", "Ann", 10, c.minutes), "qy"), 0);
        EXPECT_EQ(terminal::state().visit_minutes, c.visit_minutes);
        EXPECT_EQ(fake.console_output.find("Your time has run out") != std::string::npos, c.ran_out);
    }
}

// The name has 200 characters: five at the front, two of them control bytes, and 195 times x. Each
// control byte is replaced by one ?, so the length stays the same. Row 2 keeps the first 80
// characters, and the record the first 30, which are "A?n?n" and 25 times x.
TEST_F(DoorVisit, ALongNameIsCutToRowTwoAndStoredCutTo30) {
    // Control bytes as the board wrote them: BEL and ESC.
    const std::string name = "A\x07n\x1bn" + std::string(195, 'x');
    const std::string shown = "A?n?n" + std::string(195, 'x');
    for (const auto& [file, bytes] : {std::pair {"door32.sys", door32(0, 0, "7", name, 10)},
                                      std::pair {"door.sys", door_sys("7", name, 10)}}) {
        SCOPED_TRACE(file);
        // No key is typed, so the idle limit ends the visit with 100. The main menu is then still
        // on the screen and its rows can be read.
        EXPECT_EQ(visit_from(file, bytes, ""), 100) << "left idle at the main menu";
        Screen screen;
        screen.feed(fake.console_output);
        EXPECT_EQ(screen.row(2), shown.substr(0, 80)) << screen.dump();
        EXPECT_EQ(screen.row(3).find('x'), std::string::npos) << "nothing runs over into row 3";
        EXPECT_STREQ(stored_player(dir, 1).name, shown.substr(0, 30).c_str());
    }
}

// The second visit needs no y, because number 7 already has a record and the question for new
// players is not asked. The stored name stays "Ann" although the door file now says "Zed"; the new
// name is used for the display.
TEST_F(DoorVisit, TheUserNumberIsThePlayerWhateverTheName) {
    EXPECT_EQ(visit_from("door32.sys", door32(0, 0, "7", "Ann", 10), "qy"), 0);
    // The board gave number 7 to somebody else: he is Ann's player now.
    EXPECT_EQ(visit_from("door32.sys", door32(0, 0, "7", "Zed", 10), "q"), 0);
    EXPECT_STREQ(stored_player(dir, 1).name, "Ann");
    EXPECT_EQ(stored_player(dir, 2).record_type, 0) << "no second player";
    EXPECT_NE(fake.console_output.find("Zed"), std::string::npos) << "row 2 shows the door file's name";
}

TEST_F(DoorVisit, AFileWithoutAValidUserNumberIsRefusedBeforeAnythingIsOpened) {
    // Two of the numbers would pass if they were cut to 16 bits before the check: 65537 would
    // become 1, and 32768 would turn negative. The last file ends after its second line, before
    // the user number is reached.
    const std::pair<const char*, std::string> cases[] = {
        {"chain.txt", [] {
             Caller caller;
             caller.user_number = 0;
             return chain_text(caller);
         }()},
        {"chain.txt", chain_text(Caller {.user_number = 65537})},
        {"door32.sys", door32(0, 0, "-1", "Ann", 10)},
        {"DOOR32.SYS", door32(0, 0, "32768", "Ann", 10)},
        {"door.sys", door_sys("", "Ann", 10)},
        {"door32.sys", "2\r\n7\r\n"},
    };
    for (const auto& [file, bytes] : cases) {
        SCOPED_TRACE(std::string(file) + ": " + bytes.substr(0, 20));
        EXPECT_EQ(visit_from(file, bytes), 255);
        // `rfind` with position 0 matches at the very start only, so the refusal has to be the
        // first thing printed.
        EXPECT_EQ(fake.console_output.rfind("\r\n\r\nThe board gave no valid user number in " + dir.file(file) + "\r\n\r\n", 0), 0u)
            << fake.console_output;
        EXPECT_FALSE(fake.console_was_raw);
        EXPECT_FALSE(fake.line_is_open);
        EXPECT_FALSE(dir.exists("QUORVEL.DAT")) << "no data file is made";
        EXPECT_FALSE(dir.exists("quorvel.er1"));

        // With -M the same file gives exit code 0 and no output, so a board that runs the notices
        // at every log-on shows its caller nothing.
        EXPECT_EQ(visit_from(file, bytes, "", "-M"), 0) << "the log-on notices";
        EXPECT_EQ(fake.console_output, "") << "print nothing";
        EXPECT_FALSE(dir.exists("QUORVEL.DAT"));
    }
}

TEST_F(DoorVisit, AFileWithoutANameIsRefusedAsOneWithoutAUserNumber) {
    const std::pair<const char*, std::string> cases[] = {
        {"chain.txt", chain_text(Caller {.name = ""})},
        {"door32.sys", [] {
             // Both names have to go: the handle line is empty and the nine characters of "Real
             // Name" become three blanks, so a name made of blanks counts as none. The user number
             // 12 is valid, which leaves the name as the sole reason for the refusal.
             std::string text = door32(0, 0, "12", "", 10);
             return text.replace(text.find("Real Name"), 9, "   ");
         }()},
        {"door.sys", door_sys("12", "", 10)},
    };
    for (const auto& [file, bytes] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(visit_from(file, bytes), 255);
        EXPECT_EQ(fake.console_output.rfind("\r\n\r\nThe board gave no user name in " + dir.file(file) + "\r\n\r\n", 0), 0u)
            << fake.console_output;
        EXPECT_FALSE(dir.exists("QUORVEL.DAT")) << "no data file is made, no nameless player";
        EXPECT_EQ(visit_from(file, bytes, "", "-M"), 0) << "the log-on notices";
        EXPECT_EQ(fake.console_output, "") << "print nothing";
    }
}

TEST_F(DoorVisit, ALineHandleThatIsNotOpenIsRefused) {
    // Taking a descriptor and closing it again gives a number that was free a moment ago, which a
    // fixed number could not promise.
    int spare = dup(2);
    ASSERT_GE(spare, 0);
    ::close(spare); // a descriptor number that is certainly not open now
    for (int comm_type : {1, 2}) {
        SCOPED_TRACE(comm_type);
        EXPECT_EQ(visit_from("door32.sys", door32(comm_type, spare, "7", "Ann", 10)), 255);
        // The message names the line in the form QUORVEL_LINE uses: comm type 1 as fd:N and comm
        // type 2 as telnet:N.
        const std::string line = (comm_type == 1 ? "fd:" : "telnet:") + std::to_string(spare);
        EXPECT_EQ(fake.console_output.rfind("\r\n\r\nThe caller's line " + line + " named in " + dir.file("door32.sys") +
                                                " is not open\r\n\r\n",
                                            0),
                  0u)
            << fake.console_output;
        EXPECT_FALSE(dir.exists("QUORVEL.DAT"));
        EXPECT_FALSE(fake.console_was_raw);

        // The log-on notices never use the line.
        EXPECT_EQ(visit_from("door32.sys", door32(comm_type, spare, "7", "Ann", 10), "", "-M"), 0);
        // The notices may leave a data file behind, and the next comm type has to find none for
        // its own check that a refusal makes no file.
        std::filesystem::remove(dir.file("QUORVEL.DAT"));
    }
    // The sysop's QUORVEL_LINE wins over the file's handle.
    setenv("QUORVEL_LINE", "stdio", 1);
    // With stdio as the line the caller is no longer local, so his keys have to arrive on the
    // line.
    keys_on_line = true;
    EXPECT_EQ(visit_from("door32.sys", door32(2, spare, "7", "Ann", 10), "qy"), 0);
    EXPECT_EQ(fake.opened_line.kind, platform::LineChoice::Kind::stdio);
}

TEST_F(DoorVisit, TheDoorFilesDescriptorIsTheLine) {
    int handle = dup(2); // open in this process, as the board's socket would be
    ASSERT_GE(handle, 0);
    // Both cases use the same open descriptor; the comm type alone decides whether it is used
    // plain or with the telnet protocol.
    const std::pair<int, platform::LineChoice::Kind> cases[] = {
        {1, platform::LineChoice::Kind::descriptor},
        {2, platform::LineChoice::Kind::telnet},
    };
    for (const auto& [comm_type, kind] : cases) {
        SCOPED_TRACE(comm_type);
        // The keys come from the local keyboard. What is checked is which line the program asked
        // the platform to open, not traffic on it.
        EXPECT_EQ(visit_from("door32.sys", door32(comm_type, handle, "7", "Ann", 10), "qy"), 0);
        EXPECT_EQ(fake.opened_line.kind, kind);
        EXPECT_EQ(fake.opened_line.descriptor, handle);
    }
    ::close(handle);
}

} // namespace
} // namespace quorvel
