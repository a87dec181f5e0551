// The terminal's state. It is global because the line's handler, a plain
// function as an interrupt handler is, fills the ring that the key wait
// empties; it is made on first use, so the session
// may lend it its parts while the program's globals are being made.
#include "terminal/terminal.h"

#include <memory>

namespace quorvel::terminal {

Terminal& state() {
    static Terminal terminal;
    return terminal;
}

void reset_state(const Lent& lent) {
    Terminal& terminal = state();
    std::destroy_at(&terminal);
    std::construct_at(&terminal);
    terminal.lent = lent;
}

} // namespace quorvel::terminal
