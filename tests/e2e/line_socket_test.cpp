// A visit with the caller on a socket the board passed on as a descriptor
// (QUORVEL_LINE=fd:N): the caller's screen, the console mirroring it, and
// the end when the caller's end closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

// Reads from the socket until `wanted` has arrived or the time is up.
std::string read_until(int fd, const std::string& wanted, int timeout_ms = 5000) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready {fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char chunk[4096];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(LineSocket, TheConsoleMirrorsTheCallerUntilTheCallerHangsUp) {
    TempDir dir;
    prepare_notice_visit(dir, Caller {.com_port = 0}); // boards that pass a socket often name no port
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    fcntl(ends[0], F_SETFD, 0); // the program's end is inherited
    Pty console;
    const std::string console_mode = terminal_mode(console.slave());
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                           {{"QUORVEL_LINE", "fd:" + std::to_string(ends[0])}});
    ::close(ends[0]);

    Screen caller;
    caller.feed(read_until(ends[1], "Spacebar to continue"));
    EXPECT_TRUE(caller.find_row("A file error has occurred!")) << caller.dump();
    console.read_until("Spacebar to continue");
    Screen local(25, 80);
    local.feed(console.received());
    EXPECT_TRUE(local.find_row("A file error has occurred!")) << local.dump();
    EXPECT_NE(local.row(25).find("Com 1"), std::string::npos) << local.dump();

    ::close(ends[1]);
    EXPECT_EQ(program.wait(), 100);
    expect_file_sound(dir);
    console.drain();
    Screen after(25, 80);
    after.feed(console.received());
    EXPECT_TRUE(after.find_row("QUORVEL: lost carrier, exiting")) << after.dump();
    EXPECT_EQ(terminal_mode(console.slave()), console_mode) << "the local terminal is restored";
}

} // namespace
} // namespace quorvel
