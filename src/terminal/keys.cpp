// get_key and local_get_key. Between two rounds of its watches get_key waits
// for input for no longer than the time to its next deadline (status line,
// bell, idle limit) and at most a second, so a visit waiting for a key uses
// no CPU.
#include "terminal/keys.h"

#include <algorithm>
#include <cstdint>

#include "core/visit_stop.h"
#include "platform/platform.h"
#include "terminal/output.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/terminal.h"
#include "terminal/time_limits.h"
#include "terminal/visit_store.h"

namespace quorvel::terminal {

namespace {

constexpr std::int64_t k_status_interval_ms = 60000;
constexpr std::int64_t k_bell_interval_ms = 5000;
constexpr std::int64_t k_longest_wait_ms = 1000;
constexpr char k_bell = 7;

// Also the end of a visit whose local terminal went away or whose process
// was asked to stop, and of a line that would take no more output: the
// output below goes nowhere on a dead line and never waits on it again.
[[noreturn]] void end_on_lost_carrier() {
    stop_visit("\r\n\r\n\r\r\nQUORVEL: lost carrier, exiting\r\n\r\n\n", 100);
}

[[noreturn]] void end_on_time_out() {
    put_text("\r\n\r\n\r\nQUORVEL: time-out, exiting\r\n\r\n\r\n");
    end_visit_charged(100);
}

bool caller_gone() {
    auto& os = platform::os();
    return (state().serial.port_number != 0 && !carrier_present()) || os.console_hung_up() ||
           os.termination_requested();
}

} // namespace

int local_get_key() { return platform::os().console_poll_key(); }

int get_key() {
    // Whatever was written since the last wait stands as one action before
    // the caller sees its result.
    visit_store().commit();
    auto& os = platform::os();
    ScreenState& screen = state().screen;
    const std::int64_t start = os.monotonic_ms();
    const std::int64_t idle_minutes = visit_store().header().idle_minutes;
    const std::int64_t warn_after = idle_minutes * 45000; // three quarters of the limit
    const std::int64_t end_after = idle_minutes * 60000;
    bool rung = false;
    std::int64_t last_bell = 0;

    for (;;) {
        if (int byte = line_get_byte()) return byte;
        if (int key = local_get_key()) return key;
        if (caller_gone()) end_on_lost_carrier();

        std::int64_t now = os.monotonic_ms();
        if (screen.last_status_time == 0 || now - screen.last_status_time > k_status_interval_ms) {
            screen.last_status_time = now;
            update_status_line();
        }
        std::int64_t idle = now - start;
        if (idle > warn_after) {
            if (idle > end_after) end_on_time_out();
            if (!rung || now - last_bell >= k_bell_interval_ms) {
                put_char(k_bell);
                last_bell = now;
                rung = true;
            }
        }

        std::int64_t next = screen.last_status_time + k_status_interval_ms + 1;
        if (idle <= warn_after)
            next = std::min(next, start + warn_after + 1);
        else
            next = std::min({next, last_bell + k_bell_interval_ms, start + end_after + 1});
        os.wait_for_input(std::clamp<std::int64_t>(next - now, 1, k_longest_wait_ms));
    }
}

} // namespace quorvel::terminal
