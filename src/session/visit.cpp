// The process-wide session, and the parts of it lent to the terminal.
#include "session/visit.h"

#include <memory>

#include "terminal/terminal.h"

namespace quorvel {

Visit visit;

namespace {

void lend_to_terminal() { terminal::reset_state({&visit.door, &visit.caller_record, &visit.menu_path}); }

// The terminal works on the session's parts from the start of the process.
const bool g_lent = (lend_to_terminal(), true);

} // namespace

void reset_visit() {
    std::destroy_at(&visit);
    std::construct_at(&visit);
    lend_to_terminal();
}

} // namespace quorvel
