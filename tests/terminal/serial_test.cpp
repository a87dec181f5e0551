// The caller's line as the visit sees it: the ring's rules, the choice of
// line from the door file, the header and the environment, and dropping
// typed-ahead input.
#include <gtest/gtest.h>

#include <cstdlib>

#include "session/visit.h"
#include "support/fake_platform.h"
#include "terminal/serial.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace terminal;
using Kind = platform::LineChoice::Kind;

// The values sent are 1 to 255, then 0, then 1 to 44, since the cast wraps at 256. The first 255
// are thus all non-zero and each differs, so a read of 0 can only mean an empty ring. Of the 300
// bytes the last 45 are refused; those already waiting are not overwritten.
TEST(ReceiveRing, HoldsAtMost255BytesAndDropsTheRest) {
    reset_visit();
    for (int i = 0; i < 300; ++i) receive_byte(static_cast<std::uint8_t>(i + 1));
    for (int i = 0; i < 255; ++i) ASSERT_EQ(line_get_byte(), i + 1) << "byte " << i;
    EXPECT_EQ(line_get_byte(), 0) << "the 45 that did not fit are gone";
}

TEST(ReceiveRing, WrapsFromSlot255ToSlot0) {
    reset_visit();
    // Each byte is read back at once, so the ring is empty after every turn while its write and
    // read positions both move on 255 steps, from slot 0 to slot 255.
    for (int i = 0; i < 255; ++i) {
        receive_byte('.');
        line_get_byte();
    }
    receive_byte('a'); // slot 255
    receive_byte('b'); // slot 0
    EXPECT_EQ(line_get_byte(), 'a');
    // Looks into the ring itself: the two reads alone would give 'a' and 'b' wherever the bytes
    // lay, and would not prove the wrap.
    EXPECT_EQ(terminal::state().serial.ring[0], 'b');
    EXPECT_EQ(line_get_byte(), 'b');
    EXPECT_EQ(line_get_byte(), 0);
}

// line_get_byte answers 0 both for an empty ring and for a received zero byte. The zero still
// takes a slot and is used up by the read, so the 'x' behind it comes with the next call. A loop
// that reads until 0 would therefore stop before the 'x'.
TEST(ReceiveRing, AZeroByteIsTakenButReadsAsEmpty) {
    reset_visit();
    receive_byte(0);
    receive_byte('x');
    EXPECT_EQ(line_get_byte(), 0);
    EXPECT_EQ(line_get_byte(), 'x');
}

// The environment belongs to the whole process, so a value from the shell or from an earlier test
// would choose the line here. QUORVEL_CHARSET is not in this list: the test that sets it must
// unset it itself.
void clear_line_environment() {
    for (const char* name : {"QUORVEL_LINE", "QUORVEL_COM1", "QUORVEL_COM2", "QUORVEL_COM3", "QUORVEL_COM4"})
        unsetenv(name);
}

// GoogleTest builds a new fixture for each test, and with it a new fake. The platform is installed
// by pointer to that member, so TearDown has to take it out before the fixture is destroyed.
class LineChoice : public ::testing::Test {
protected:
    void SetUp() override {
        reset_visit();
        platform::install(&fake);
        clear_line_environment();
    }
    void TearDown() override { platform::install(nullptr); }
    testing::FakePlatform fake;
};

// The suite has a name of its own because GoogleTest does not allow TEST and TEST_F to share one
// suite name, and this test wants a fresh fake for each row in place of the fixture's.
TEST(LineChoiceTable, PortFromTheDoorFileAndTheHeader) {
    struct Case {
        const char* what;
        int remote, com_port;
        // 0 leaves the choice to the port number. Otherwise this address is opened directly: port
        // 1 with 0x2F8 and interrupt 3 gives io_port 0x2F8 and an empty device name, while
        // port_number stays 1.
        unsigned comm_base;
        int comm_irq;
        const char* line;  // QUORVEL_LINE, "" when unset
        const char* com2;  // QUORVEL_COM2, "" when unset
        int port_number;   // 0: local, nothing opened
        Kind kind;
        const char* device;
        unsigned io_port;
        int descriptor;
        unsigned uart_base;
        // Both follow from the interrupt number: the vector is 8 plus it, the mask bit is 1
        // shifted left by it. Interrupt 4 gives 0x0C and 0x10, interrupt 3 gives 0x0B and 0x08.
        int irq_vector, pic_mask_bit;
    };
    // The rows also fix what wins. A local caller gets no line even with QUORVEL_LINE set; a
    // stated line beats the port, and on port 0 it counts as port 1. A stated line that cannot be
    // read makes the visit local and does not fall back to COM1. The descriptor 1234567890 would
    // fit a 32-bit int, so the accepted range ends below that.
    const Case cases[] = {
        {"COM1", 1, 1, 0, 0, "", "", 1, Kind::device, "/dev/ttyS0", 0, -1, 0x3F8, 0x0C, 0x10},
        {"COM2", 1, 2, 0, 0, "", "", 2, Kind::device, "/dev/ttyS1", 0, -1, 0x2F8, 0x0B, 0x08},
        {"COM3", 1, 3, 0, 0, "", "", 3, Kind::device, "/dev/ttyS2", 0, -1, 0x3E8, 0x0C, 0x10},
        {"COM4", 1, 4, 0, 0, "", "", 4, Kind::device, "/dev/ttyS3", 0, -1, 0x2E8, 0x0B, 0x08},
        {"COM2 named by the sysop", 1, 2, 0, 0, "", "/dev/pts/7", 2, Kind::device, "/dev/pts/7", 0, -1, 0x2F8, 0x0B, 0x08},
        {"the sysop's address", 1, 1, 0x2F8, 3, "", "", 1, Kind::device, "", 0x2F8, -1, 0x2F8, 0x0B, 0x08},
        {"port 5", 1, 5, 0, 0, "", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
        {"port 0", 1, 0, 0, 0, "", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
        {"a local caller", 0, 1, 0, 0, "", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
        {"a socket on port 0", 1, 0, 0, 0, "fd:5", "", 1, Kind::descriptor, "", 0, 5, 0x3F8, 0x0C, 0x10},
        {"standard input and output on COM3", 1, 3, 0, 0, "stdio", "", 3, Kind::stdio, "", 0, -1, 0x3E8, 0x0C, 0x10},
        {"a stated line for a local caller", 0, 1, 0, 0, "fd:5", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
        {"a stated line that names none", 1, 1, 0, 0, "fd:x", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
        {"a telnet socket on port 0", 1, 0, 0, 0, "telnet:4", "", 1, Kind::telnet, "", 0, 4, 0x3F8, 0x0C, 0x10},
        {"telnet without a descriptor", 1, 1, 0, 0, "telnet:", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
        {"telnet on a descriptor too large", 1, 1, 0, 0, "telnet:1234567890", "", 0, Kind::none, "", 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_visit();
        testing::FakePlatform fake; // one for each case
        platform::install(&fake);
        clear_line_environment();
        visit.door.remote = static_cast<std::int16_t>(c.remote);
        visit.door.com_port = static_cast<std::int16_t>(c.com_port);
        visit_store().header().comm_base = static_cast<std::uint16_t>(c.comm_base);
        visit_store().header().comm_irq = static_cast<std::int16_t>(c.comm_irq);
        // An empty string in the table leaves the variable unset, which is not the same as setting
        // it to an empty value.
        if (*c.line) setenv("QUORVEL_LINE", c.line, 1);
        if (*c.com2) setenv("QUORVEL_COM2", c.com2, 1);
        serial_start(visit_store().header(), visit.door, visit.line_charset);
        EXPECT_EQ(terminal::state().serial.port_number, c.port_number);
        EXPECT_EQ(fake.line_is_open, c.port_number != 0);
        EXPECT_EQ(terminal::state().serial.installed, c.port_number != 0);
        // Silence is expected just where standard input and output are themselves the caller's
        // line.
        EXPECT_EQ(fake.silenced, c.kind == Kind::stdio);
        if (c.port_number == 0) continue;
        EXPECT_EQ(fake.opened_line.kind, c.kind);
        EXPECT_EQ(fake.opened_line.device, c.device);
        EXPECT_EQ(fake.opened_line.io_port, c.io_port);
        EXPECT_EQ(fake.opened_line.descriptor, c.descriptor);
        EXPECT_EQ(terminal::state().serial.uart_base, c.uart_base);
        EXPECT_EQ(terminal::state().serial.irq_vector, c.irq_vector);
        EXPECT_EQ(terminal::state().serial.pic_mask_bit, c.pic_mask_bit);
    }
    // A plain TEST has no TearDown, so the environment and the platform are put back by hand.
    clear_line_environment();
    platform::install(nullptr);
}

TEST_F(LineChoice, NoCarrierOrNoLineMakesTheVisitLocal) {
    visit.door.remote = 1;
    visit.door.com_port = 1;
    fake.carrier = false;
    serial_start(visit_store().header(), visit.door, visit.line_charset);
    EXPECT_EQ(terminal::state().serial.port_number, 0);
    EXPECT_FALSE(fake.line_is_open) << "a line without carrier is given back at once";

    // The second half has carrier again, so that the missing line alone must make the visit local.
    // reset_visit comes first, hence the door fields are filled in once more.
    reset_visit();
    visit.door.remote = 1;
    visit.door.com_port = 1;
    fake.carrier = true;
    fake.line_status = platform::LineStatus::none;
    serial_start(visit_store().header(), visit.door, visit.line_charset);
    EXPECT_EQ(terminal::state().serial.port_number, 0);
}

TEST_F(LineChoice, StopGivesTheLineBackOnlyWhenOneWasTaken) {
    serial_stop(); // after a local visit: nothing to do
    EXPECT_FALSE(fake.line_is_open);

    visit.door.remote = 1;
    visit.door.com_port = 2;
    serial_start(visit_store().header(), visit.door, visit.line_charset);
    ASSERT_TRUE(fake.line_is_open);
    serial_stop();
    EXPECT_FALSE(fake.line_is_open);
    EXPECT_FALSE(terminal::state().serial.installed);
}

TEST_F(LineChoice, TheCallersWindowFillsWhatTheDoorFileLeavesOut) {
    // Width and height are filled in separately: 80 by 0 with a window of 132 by 50 gives 80 by
    // 50. The door fields are 16-bit signed, so a window of 65535 has to be held to 32767; a bare
    // cast would make it -1.
    struct Case {
        const char* what;
        int door_width, door_height;
        platform::WindowSize window;
        int width, height;
    };
    const Case cases[] = {
        {"no size in the door file", 0, 0, {132, 50}, 132, 50},
        {"no height in the door file", 80, 0, {132, 50}, 80, 50},
        {"the door file's size holds", 80, 24, {20, 10}, 80, 24},
        {"nothing reported", 0, 0, {0, 0}, 0, 0},
        {"more than the door file holds", 0, 0, {65535, 65535}, 32767, 32767},
    };
    for (const Case& c : cases) {
        reset_visit();
        visit.door.remote = 1;
        visit.door.com_port = 1;
        visit.door.screen_width = static_cast<std::int16_t>(c.door_width);
        visit.door.screen_height = static_cast<std::int16_t>(c.door_height);
        fake.window = c.window;
        serial_start(visit_store().header(), visit.door, visit.line_charset);
        EXPECT_EQ(visit.door.screen_width, c.width) << c.what;
        EXPECT_EQ(visit.door.screen_height, c.height) << c.what;
    }
}

TEST_F(LineChoice, ALineThatRefusesRawModeIsReportedOnTheConsoleAndTheVisitIsLocal) {
    visit.door.remote = 1;
    visit.door.com_port = 1;
    // Names a device other than COM1's usual /dev/ttyS0, so the message must show the one that was
    // really tried. The next fixture's SetUp clears the variable.
    setenv("QUORVEL_COM1", "/dev/pts/9", 1);
    fake.line_status = platform::LineStatus::not_raw;
    const std::int64_t before = fake.monotonic_ms();
    serial_start(visit_store().header(), visit.door, visit.line_charset);
    EXPECT_EQ(terminal::state().serial.port_number, 0);
    EXPECT_EQ(fake.console_output,
              "\r\nQUORVEL: the caller's line (/dev/pts/9) cannot be set to raw mode.\r\n"
              "This visit runs on the local console only.\r\n");
    EXPECT_GE(fake.monotonic_ms() - before, 3000) << "left on the screen for a while";
    EXPECT_EQ(fake.line_output, "");
}

// The command line decides when it says anything: "cp437" there beats "utf-8" in the environment.
// With neither given the line is not UTF-8, and both "utf-8" and "UTF8" are understood.
TEST_F(LineChoice, TheCharsetComesFromTheCommandLineElseTheEnvironment) {
    struct Case {
        const char* command_line;
        const char* environment; // QUORVEL_CHARSET, "" when unset
        bool utf8;
    };
    const Case cases[] = {
        {"", "", false}, {"", "utf-8", true}, {"", "UTF8", true}, {"", "cp437", false},
        {"utf-8", "", true}, {"cp437", "utf-8", false},
    };
    for (const Case& c : cases) {
        reset_visit();
        visit.door.remote = 1;
        visit.door.com_port = 1;
        visit.line_charset = c.command_line;
        if (*c.environment) setenv("QUORVEL_CHARSET", c.environment, 1);
        serial_start(visit_store().header(), visit.door, visit.line_charset);
        // Unset before the check, so that a later row with an empty environment does not inherit
        // the value of this one.
        unsetenv("QUORVEL_CHARSET");
        EXPECT_EQ(fake.opened_line.utf8, c.utf8) << c.command_line << " / " << c.environment;
    }
}

// Keys can wait in two places, the ring for the caller and the console for the sysop, and one
// flush must empty both.
TEST_F(LineChoice, FlushInputDropsTypedAheadKeysOnBothSides) {
    for (char key : std::string("abc")) receive_byte(static_cast<std::uint8_t>(key));
    fake.type_locally("xy");
    flush_input();
    EXPECT_EQ(line_get_byte(), 0);
    EXPECT_EQ(fake.console_poll_key(), 0);
    receive_byte('d');
    EXPECT_EQ(line_get_byte(), 'd') << "the ring takes new bytes after the flush";
}

} // namespace
} // namespace quorvel
