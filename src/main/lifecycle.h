// The two halves of a visit's line and console set-up, and the one orderly
// stop for errors the visit cannot survive.
#pragma once

#include <string_view>

namespace quorvel::door {

// Raw local keyboard, the caller's line, the visit's clock, fresh attributes.
void visit_begin();
// Closes the data file, resets the attributes, gives back the local terminal
// and the line. Safe on every path, also before visit_begin.
void visit_end();

// Shows "QUORVEL: <text>" on both sides, runs visit_end and exits with 1.
[[noreturn]] void fatal_error(std::string_view text);

} // namespace quorvel::door
