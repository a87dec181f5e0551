// The two halves of a visit's line and console set-up, and the orderly stop
// for what the visit cannot go on after. Declared here for every floor; the
// definitions live with the program's entry, above everything they close.
#pragma once

#include <string_view>

namespace quorvel::door {

// Raw local keyboard, the caller's line, the visit's clock, fresh attributes.
// The keyboard and the line are taken once: a visit that was opened early,
// to tell its caller why it waits, keeps them.
void visit_begin();
// Closes the data file, resets the attributes, gives back the local terminal
// and the line. Safe on every path, also before visit_begin.
void visit_end();

// Shows the text on the local console, and on the caller's line once
// visit_begin has run.
void tell_caller(std::string_view text);

// Shows the text on both sides, runs visit_end and exits with the code.
[[noreturn]] void stop_visit(std::string_view text, int exit_code);

// Shows "QUORVEL: <text>" on both sides, runs visit_end and exits with 1.
[[noreturn]] void fatal_error(std::string_view text);

} // namespace quorvel::door
