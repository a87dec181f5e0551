// visit_begin, visit_end and the end of a stopped visit, logged as the
// visit's end. What DOS called the ctrl-break state is the local terminal's
// mode and the SIGINT disposition, which the platform saves at the start of
// the visit and puts back at its end.
#include "main/lifecycle.h"

#include "core/format.h"
#include "platform/platform.h"
#include "session/visit.h"
#include "terminal/output.h"
#include "terminal/serial.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel::door {

void visit_begin(const HeaderRecord& header) {
    auto& os = platform::os();
    if (!visit.begun) {
        os.console_begin_visit();
        terminal::serial_start(header, visit.door, visit.line_charset);
        visit.begun = true;
    }
    terminal::state().visit_start_ms = os.monotonic_ms();
    terminal::reset_attributes();
}

void visit_begin() { visit_begin(visit_store().header()); }

void visit_end() {
    visit_store().close();
    terminal::reset_attributes();
    platform::os().console_end_visit();
    terminal::serial_stop();
    visit.begun = false;
}

void tell_caller(std::string_view text) { terminal::put_text(text); }

void log_visit_start() {
    visit.visit_logged = true;
    visit_store().log_now(visit.door.remote ? "visit start" : "visit start (local)");
}

void log_visit_end(int exit_code) {
    if (!visit.visit_logged) return;
    visit.visit_logged = false;
    visit_store().log_now(format("visit end, exit code %d", exit_code));
}

void end_stopped_visit(const VisitStop& stop) {
    tell_caller(stop.text);
    int exit_code = stop.exit_code;
    // What was written outside an action stands, its log lines before the
    // visit's end; a write that fails now ends the visit with its own stop.
    try {
        visit_store().commit();
    } catch (const VisitStop& failed) {
        tell_caller(failed.text);
        exit_code = failed.exit_code;
    }
    log_visit_end(exit_code);
    visit_end();
    platform::exit_process(exit_code);
}

} // namespace quorvel::door
