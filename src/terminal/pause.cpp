// The pauses. The count of clock polls per second is measured and stored as
// the file has always held it; the pause itself sleeps for the time that
// many polls would take instead of spinning.
#include "terminal/pause.h"

#include <cstdint>

#include "platform/platform.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel::terminal {

void calibrate_pause() {
    datafile::Store& store = visit_store();
    store.header().loops_per_second = platform::os().clock_polls_per_second();
    store.write(0, store.header());
}

void blink_pause() {
    const std::int64_t delay = state().lent.caller->blink_delay;
    const std::int64_t loops = visit_store().header().loops_per_second;
    if (delay <= 0 || loops == 0) return;
    const std::int64_t target = delay * loops / 10;
    if (target == 0) return;
    platform::os().sleep_ms(target * 1000 / loops);
}

} // namespace quorvel::terminal
