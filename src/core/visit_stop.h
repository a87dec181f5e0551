// The one way a visit ends early: a VisitStop thrown where the stop is
// decided and caught once, at the program's entry (or by a sysop's tool),
// which shows its text, logs the visit's end, gives the terminal and the
// line back and exits with its code. Everything on the way unwinds, so an
// action left open drops its writes.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

struct VisitStop {
    int exit_code = 0;
    std::string text; // shown on both sides before the end
};

// Ends the visit with the text and the code.
[[noreturn]] void stop_visit(std::string_view text, int exit_code);

// Ends the visit with exit code 1, showing "QUORVEL: <text>" (at most 100
// characters of it).
[[noreturn]] void fatal_error(std::string_view text);

} // namespace quorvel
