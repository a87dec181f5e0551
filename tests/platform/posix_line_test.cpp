// The real caller's line: a socket passed on as a descriptor and a pty as a
// terminal device, with the receiver thread, the wake-up, carrier as "the
// other end still there", sending, and the line's settings left as found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/posix_line.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace quorvel::platform {
namespace {

std::mutex g_received_lock;
std::string g_received;

void collect(std::uint8_t byte) {
    std::lock_guard<std::mutex> hold(g_received_lock);
    g_received += static_cast<char>(byte);
}

std::string received() {
    std::lock_guard<std::mutex> hold(g_received_lock);
    return g_received;
}

// Waits on the line's wake-up until `wanted` bytes have come or it hung up.
bool wait_for(std::size_t wanted) {
    for (int round = 0; round < 100; ++round) {
        if (received().size() >= wanted) return true;
        pollfd wake {posix_line::wake_fd(), POLLIN, 0};
        poll(&wake, 1, 50);
        posix_line::clear_wake();
    }
    return received().size() >= wanted;
}

// Waits on the line's wake-up until the line reports no carrier.
bool carrier_drops() {
    for (int round = 0; round < 40 && posix_line::carrier(); ++round) {
        pollfd wake {posix_line::wake_fd(), POLLIN, 0};
        poll(&wake, 1, 50);
        posix_line::clear_wake();
    }
    return !posix_line::carrier();
}

class PosixLine : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    }
    void TearDown() override {
        posix_line::close();
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
    LineChoice descriptor(int fd) {
        LineChoice choice;
        choice.kind = LineChoice::Kind::descriptor;
        choice.descriptor = fd;
        return choice;
    }
    int ends[2] = {-1, -1}; // the line's end, the caller's end
};

TEST_F(PosixLine, ASocketCarriesBothWaysUntilTheCallerHangsUp) {
    ASSERT_TRUE(posix_line::open(descriptor(ends[0]), collect));
    EXPECT_TRUE(posix_line::carrier());
    ASSERT_EQ(::write(ends[1], "hello", 5), 5);
    ASSERT_TRUE(wait_for(5));
    EXPECT_EQ(received(), "hello");

    EXPECT_TRUE(posix_line::write("abc", 3));
    posix_line::flush();
    char back[8] = {};
    ASSERT_EQ(::read(ends[1], back, sizeof back), 3);
    EXPECT_STREQ(back, "abc");

    ::close(ends[1]);
    ends[1] = -1;
    EXPECT_TRUE(carrier_drops());
}

TEST_F(PosixLine, ALineThatTakesNoMoreOutputCountsAsGone) {
    ASSERT_TRUE(posix_line::open(descriptor(ends[0]), collect));
    shutdown(ends[1], SHUT_RD); // the caller's end reads no more
    posix_line::write("lost", 4);
    posix_line::flush();
    EXPECT_FALSE(posix_line::write("more", 4));
    EXPECT_FALSE(posix_line::carrier());
}

TEST_F(PosixLine, ADescriptorThatIsNotOpenOrADeviceThatIsNoTerminalGivesNoLine) {
    int closed = dup(ends[0]);
    ::close(closed);
    EXPECT_FALSE(posix_line::open(descriptor(closed), collect));

    for (const char* path : {"/dev/null", "/nonexistent/ttyS9"}) {
        LineChoice choice;
        choice.kind = LineChoice::Kind::device;
        choice.device = path;
        EXPECT_FALSE(posix_line::open(choice, collect)) << path;
    }
    EXPECT_EQ(posix_line::wake_fd(), -1);
}

TEST_F(PosixLine, APtyKeepsItsSettingsAndLosesCarrierWhenItsOtherEndCloses) {
    testing::Pty caller;
    termios raw {};
    tcgetattr(caller.slave(), &raw);
    cfmakeraw(&raw);
    tcsetattr(caller.slave(), TCSANOW, &raw); // as the board left it
    const std::string before = testing::terminal_mode(caller.slave());

    LineChoice choice;
    choice.kind = LineChoice::Kind::device;
    choice.device = caller.slave_name();
    ASSERT_TRUE(posix_line::open(choice, collect));
    EXPECT_EQ(testing::terminal_mode(caller.slave()), before);
    EXPECT_TRUE(posix_line::carrier());
    caller.type("k");
    ASSERT_TRUE(wait_for(1));
    EXPECT_EQ(received(), "k");
    posix_line::write("\xC4\x1b[2J", 5);
    posix_line::flush();
    EXPECT_EQ(caller.read_until("[2J", 2000), "\xC4\x1b[2J") << "the bytes go out unchanged";
    posix_line::close();
    EXPECT_EQ(testing::terminal_mode(caller.slave()), before);

    ASSERT_TRUE(posix_line::open(choice, collect));
    caller.close_master();
    EXPECT_TRUE(carrier_drops());
}

TEST(SerialPortByAddress, TheDriversReportNamesTheDevice) {
    testing::TempDir sysfs;
    const std::pair<const char*, const char*> ports[] = {
        {"ttyS0", "0x3F8"}, {"ttyS1", "0x2F8"}, {"ttyS4", "0x0"}, {"ttyUSB0", "0x3E8"}};
    for (const auto& [name, port] : ports) {
        std::filesystem::create_directory(sysfs.file(name));
        sysfs.write(std::string(name) + "/port", std::string(port) + "\n");
    }
    EXPECT_EQ(posix_line::device_at_port(sysfs.path(), 0x2F8), "/dev/ttyS1");
    EXPECT_EQ(posix_line::device_at_port(sysfs.path(), 0x3F8), "/dev/ttyS0");
    EXPECT_EQ(posix_line::device_at_port(sysfs.path(), 0x3E8), "") << "only serial ports count";
    EXPECT_EQ(posix_line::device_at_port(sysfs.path() + "absent", 0x3F8), "");
}

} // namespace
} // namespace quorvel::platform
