// The visit's time. Minutes left and the minutes charged count on the
// monotonic clock, so that a wall clock that jumps neither ends a visit nor
// charges hours; the calendar day and last_on come from the wall clock.
#include "terminal/time_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/visit_stop.h"
#include "platform/platform.h"
#include "terminal/terminal.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::terminal {

namespace {

std::int64_t elapsed_ms() { return platform::os().monotonic_ms() - state().visit_start_ms; }

} // namespace

int minutes_left() {
    std::int64_t left = state().visit_minutes - elapsed_ms() / 60000;
    return left < 0 ? 0 : static_cast<int>(left);
}

void compute_visit_limit() {
    PlayerRecord& caller = *state().lent.caller;
    if (!(unpack_date(platform::os().wall_time()) == unpack_date(caller.last_on))) caller.minutes_today = 0;
    double limit = visit_store().header().daily_minutes - caller.minutes_today;
    double board_limit = std::trunc(state().lent.door->seconds_left / 60);
    if (board_limit < limit) limit = board_limit;
    state().visit_minutes = static_cast<std::int16_t>(std::clamp(limit, -32768.0, 32767.0));
    visit_store().write(caller.record_number, caller);
}

void charge_visit_time() {
    PlayerRecord& caller = *state().lent.caller;
    std::int64_t seconds = elapsed_ms() / 1000;
    caller.minutes_today = static_cast<std::int16_t>(caller.minutes_today + (seconds + 30) / 60);
    caller.last_on = static_cast<StoredTime>(platform::os().wall_time());
    visit_store().write(caller.record_number, caller);
}

void end_visit_charged(int exit_code) {
    // What an open action changed goes, and the caller's record with it.
    PlayerRecord& caller = *state().lent.caller;
    if (visit_store().abandon() && caller.record_number > 0) visit_store().read(caller.record_number, caller);
    charge_visit_time();
    stop_visit("", exit_code);
}

} // namespace quorvel::terminal
