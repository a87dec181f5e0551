// visit_begin, visit_end and fatal_error. What DOS called the ctrl-break
// state is the local terminal's mode and the SIGINT disposition, which the
// platform saves at the start of the visit and puts back at its end.
#include "main/lifecycle.h"

#include <string>

#include "datafile/store.h"
#include "main/visit.h"
#include "platform/platform.h"
#include "terminal/output.h"
#include "terminal/serial.h"

namespace quorvel::door {

namespace {
constexpr std::size_t k_fatal_text_limit = 100;
}

void visit_begin() {
    auto& os = platform::os();
    os.console_begin_visit();
    terminal::serial_start();
    visit.visit_start_time = static_cast<StoredTime>(os.wall_time());
    visit.visit_start_ms = os.monotonic_ms();
    terminal::reset_attributes();
}

void visit_end() {
    datafile::close_data_file();
    terminal::reset_attributes();
    platform::os().console_end_visit();
    terminal::serial_stop();
}

void fatal_error(std::string_view text) {
    std::string shown(text.substr(0, k_fatal_text_limit));
    terminal::put_text(terminal::format("\r\n\r\nQUORVEL: %s\r\n\r\n", shown.c_str()));
    visit_end();
    platform::exit_process(1);
}

} // namespace quorvel::door
