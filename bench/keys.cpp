// What the door costs while it waits for a key, and how fast a key typed on
// the line comes back as its echo, on a pty line and on a telnet line. The
// real platform drives the line; this program plays the caller on its other
// end. Beside each figure stands the same round trip through a bare echo on
// the same kind of line, measured in the same run in rounds that take turns
// with the door's: the floor that the door's own work adds to.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "session/visit.h"
#include "support/door_setup.h"
#include "support/pty_process.h"
#include "terminal/keys.h"
#include "terminal/line_entry.h"
#include "terminal/serial.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

constexpr int k_rounds = 5;
constexpr int k_keys = 200; // a round's

double cpu_seconds() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reads from the caller's end until what has arrived ends with `wanted`
// (or, with `anywhere`, holds it).
bool read_echo(int end, const std::string& wanted, bool anywhere = false) {
    std::string got;
    while (anywhere ? got.find(wanted) == std::string::npos : !got.ends_with(wanted)) {
        pollfd ready {end, POLLIN, 0};
        if (poll(&ready, 1, 2000) <= 0) return false;
        char chunk[256];
        ssize_t n = ::read(end, chunk, sizeof chunk);
        if (n <= 0) return false;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// The visit's state for a sysop whose line QUORVEL_LINE or QUORVEL_COM1
// names, opened.
bool open_line(const char* variable, const std::string& value) {
    unsetenv("QUORVEL_LINE");
    setenv(variable, value.c_str(), 1);
    reset_visit();
    reset_visit_store();
    DoorInfo& door = visit.door;
    std::strcpy(door.user_name, "Bench");
    door.ansi = 1;
    door.remote = 1;
    door.com_port = 1;
    door.screen_width = 80;
    door.screen_height = 24;
    door.security_level = k_sysop_level;
    visit_store().header().idle_minutes = 60;
    terminal::state().visit_minutes = 1000;
    terminal::state().visit_start_ms = platform::os().monotonic_ms();
    platform::os().console_silence(); // the bench's own output stays readable
    terminal::serial_start(visit_store().header(), visit.door, visit.line_charset);
    return terminal::state().serial.port_number == 1;
}

void idle_wait(int end) {
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        if (::write(end, "x", 1) != 1) std::printf("the line took no key\n");
    });
    double before = cpu_seconds();
    auto start = Clock::now();
    terminal::get_key();
    double waited = std::chrono::duration<double>(Clock::now() - start).count();
    double used = cpu_seconds() - before;
    caller.join();
    std::printf("get_key waiting %.1f s with nothing typed: %.4f s of CPU (target: under 0.05 s)\n", waited, used);
}

// Types a letter, then a backspace that takes it away, k_keys times at the
// caller's end, timing each key from its write to its echo into
// `latencies`; `serve` answers on the other side until the caller sends
// Enter. False when an echo did not come.
bool time_echoes(int end, const std::string& ready, const std::function<void()>& serve, std::vector<double>& latencies) {
    bool lost = false;
    std::thread caller([&] {
        if (!read_echo(end, ready, true)) lost = true;
        for (int i = 0; i < k_keys && !lost; ++i) {
            const bool letter = i % 2 == 0;
            const char key = letter ? 'a' : '\b';
            auto sent = Clock::now();
            if (::write(end, &key, 1) != 1 || !read_echo(end, letter ? "a" : "\b_\b")) {
                lost = true;
                break;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        if (::write(end, "\r", 1) != 1) lost = true;
    });
    serve();
    caller.join();
    return !lost;
}

// The same bytes back for every key, written at once, as the floor.
void bare_echo(int fd) {
    if (::write(fd, "ready", 5) != 5) return;
    for (char key = 0; key != '\r';) {
        if (::read(fd, &key, 1) != 1) return;
        const char* echo = key == 'a' ? "a" : key == '\b' ? "\b_\b" : "";
        if (::write(fd, echo, std::strlen(echo)) < 0) return;
    }
}

void door_echo() {
    std::string buffer;
    terminal::edit_field(buffer, 37, terminal::k_field_text, 10, 20);
}

double share_of(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * (values.size() - 1))];
}

// Rounds of the bare echo and of the door in turn; `floor_round` and
// `door_round` each time one round.
void compare(const char* line, const std::function<bool(std::vector<double>&)>& floor_round,
             const std::function<bool(std::vector<double>&)>& door_round) {
    std::vector<double> floor, door;
    for (int round = 0; round < k_rounds; ++round) {
        if (!floor_round(floor) || !door_round(door)) {
            std::printf("%s: the echo did not come back\n", line);
            return;
        }
    }
    const double median = share_of(door, 0.5), p99 = share_of(door, 0.99);
    const double floor_median = share_of(floor, 0.5), floor_p99 = share_of(floor, 0.99);
    std::printf("%s, %zu keys typed into edit_field, key written to echo read: median %.3f ms, 99th percentile "
                "%.3f ms; bare echo on the same line: median %.3f ms, 99th percentile %.3f ms; %.2fx and %.2fx the "
                "bare echo (goal 1.5x and 2x)\n",
                line, door.size(), median, p99, floor_median, floor_p99, median / floor_median, p99 / floor_p99);
}

// The empty field with the cursor at its start.
const std::string k_field_ready = std::string(37, '_') + " \x1b[10;21H";

} // namespace

int main() {
    {
        testing::Pty line;
        testing::make_raw(line.slave());
        if (!open_line("QUORVEL_COM1", line.slave_name())) {
            std::printf("the pty line could not be opened\n");
            return 1;
        }
        compare(
            "pty line",
            [](std::vector<double>& latencies) {
                testing::Pty floor_line;
                testing::make_raw(floor_line.slave());
                return time_echoes(floor_line.master(), "ready", [&] { bare_echo(floor_line.slave()); }, latencies);
            },
            [&](std::vector<double>& latencies) { return time_echoes(line.master(), k_field_ready, door_echo, latencies); });
        idle_wait(line.master());
        terminal::serial_stop();
    }
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 1;
        if (!open_line("QUORVEL_LINE", "telnet:" + std::to_string(ends[0]))) {
            std::printf("the telnet line could not be opened\n");
            return 1;
        }
        compare(
            "telnet line",
            [](std::vector<double>& latencies) {
                int floor_ends[2];
                if (socketpair(AF_UNIX, SOCK_STREAM, 0, floor_ends) != 0) return false;
                const bool echoed = time_echoes(floor_ends[1], "ready", [&] { bare_echo(floor_ends[0]); }, latencies);
                ::close(floor_ends[0]);
                ::close(floor_ends[1]);
                return echoed;
            },
            [&](std::vector<double>& latencies) { return time_echoes(ends[1], k_field_ready, door_echo, latencies); });
        terminal::serial_stop();
    }
    return 0;
}
