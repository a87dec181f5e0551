// What the door costs while it waits for a key, and how fast a key typed on
// the line comes back as its echo. The real platform drives the line, which
// is a pty; this program plays the caller on its other end.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/visit.h"
#include "platform/platform.h"
#include "support/door_setup.h"
#include "support/pty_process.h"
#include "terminal/keys.h"
#include "terminal/line_entry.h"
#include "terminal/serial.h"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reads from the pty until what has arrived ends with `wanted`.
bool read_echo(int master, const std::string& wanted) {
    std::string got;
    while (got.size() < wanted.size() || got.compare(got.size() - wanted.size(), wanted.size(), wanted) != 0) {
        pollfd ready {master, POLLIN, 0};
        if (poll(&ready, 1, 2000) <= 0) return false;
        char chunk[256];
        ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) return false;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

void open_line(const testing::Pty& line) {
    setenv("QUORVEL_COM1", line.slave_name().c_str(), 1);
    reset_visit();
    DoorInfo& door = visit.door;
    std::strcpy(door.user_name, "Bench");
    door.ansi = 1;
    door.remote = 1;
    door.com_port = 1;
    door.security_level = k_sysop_level;
    visit.file_header.idle_minutes = 60;
    visit.visit_minutes = 1000;
    visit.visit_start_ms = platform::os().monotonic_ms();
    platform::os().console_silence(); // the bench's own output stays readable
    terminal::serial_start();
}

void idle_wait(testing::Pty& line) {
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        line.type("x");
    });
    double before = cpu_seconds();
    auto start = Clock::now();
    terminal::get_key();
    double waited = std::chrono::duration<double>(Clock::now() - start).count();
    double used = cpu_seconds() - before;
    caller.join();
    std::printf("get_key waiting %.1f s with nothing typed: %.4f s of CPU (target: under 0.05 s)\n", waited, used);
}

void echo_latency(testing::Pty& line) {
    constexpr int k_keys = 1000;
    std::vector<double> latencies;
    bool lost = false;
    std::thread caller([&] {
        // The empty field, then the cursor put at its start.
        if (!read_echo(line.master(), std::string(37, '_') + " \x1b[10;21H")) lost = true;
        for (int i = 0; i < k_keys && !lost; ++i) {
            const bool letter = i % 2 == 0; // a letter, then a backspace that takes it away
            const char key = letter ? 'a' : '\b';
            auto sent = Clock::now();
            if (::write(line.master(), &key, 1) != 1 || !read_echo(line.master(), letter ? "a" : "\b_\b")) {
                lost = true;
                break;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        line.type("\r");
    });
    std::string buffer;
    terminal::edit_field(buffer, 37, terminal::k_field_text, 10, 20);
    caller.join();
    if (lost || latencies.empty()) {
        std::printf("echo latency: the echo did not come back\n");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double share) { return latencies[static_cast<std::size_t>(share * (latencies.size() - 1))]; };
    std::printf("%zu keys typed into edit_field, key written to echo read: median %.3f ms, 99th percentile %.3f ms "
                "(target: median under 1 ms)\n",
                latencies.size(), at(0.5), at(0.99));
}

} // namespace

int main() {
    testing::Pty line;
    testing::make_raw(line.slave());
    open_line(line);
    if (visit.serial.port_number != 1) {
        std::printf("the line could not be opened\n");
        return 1;
    }
    idle_wait(line);
    echo_latency(line);
    terminal::serial_stop();
    return 0;
}
