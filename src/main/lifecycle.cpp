// visit_begin, visit_end and the orderly stops (stop_visit, fatal_error),
// each logged as the visit's end. What DOS called the ctrl-break state is
// the local terminal's mode and the SIGINT disposition, which the platform
// saves at the start of the visit and puts back at its end.
#include "core/lifecycle.h"

#include <string>

#include "core/format.h"
#include "core/visit.h"
#include "datafile/activity_log.h"
#include "datafile/store.h"
#include "platform/platform.h"
#include "terminal/output.h"
#include "terminal/serial.h"

namespace quorvel::door {

namespace {
constexpr std::size_t k_fatal_text_limit = 100;
}

void visit_begin() {
    auto& os = platform::os();
    if (!visit.begun) {
        os.console_begin_visit();
        terminal::serial_start();
        visit.begun = true;
    }
    visit.visit_start_time = static_cast<StoredTime>(os.wall_time());
    visit.visit_start_ms = os.monotonic_ms();
    terminal::reset_attributes();
}

void visit_end() {
    datafile::close_data_file();
    terminal::reset_attributes();
    platform::os().console_end_visit();
    terminal::serial_stop();
    visit.begun = false;
}

void tell_caller(std::string_view text) { terminal::put_text(text); }

void stop_visit(std::string_view text, int exit_code) {
    tell_caller(text);
    datafile::log_visit_end(exit_code);
    visit_end();
    platform::exit_process(exit_code);
}

void fatal_error(std::string_view text) {
    std::string shown(text.substr(0, k_fatal_text_limit));
    stop_visit(format("\r\n\r\nQUORVEL: %s\r\n\r\n", shown.c_str()), 1);
}

} // namespace quorvel::door
