// The two halves of a visit's line and console set-up, the visit's start
// and end in the activity log, and the end of a stopped visit.
#pragma once

#include <string_view>

#include "core/records.h"
#include "core/visit_stop.h"

namespace quorvel::door {

// Raw local keyboard, the caller's line (chosen with the header's port
// address), the visit's clock, fresh attributes. The keyboard and the line
// are taken once: a visit that was opened early, to tell its caller why it
// waits, keeps them.
void visit_begin(const HeaderRecord& header);
void visit_begin();
// Closes the visit's data file, resets the attributes, gives back the local
// terminal and the line. Safe on every path, also before visit_begin.
void visit_end();

// Shows the text on the local console, and on the caller's line once
// visit_begin has run.
void tell_caller(std::string_view text);

// The start of a normal visit, and its end with the exit code; an end is
// logged only for a visit whose start was.
void log_visit_start();
void log_visit_end(int exit_code);

// What the program's entry does with a stop: shows its text on both sides,
// logs the visit's end, runs visit_end and exits with its code.
[[noreturn]] void end_stopped_visit(const VisitStop& stop);

} // namespace quorvel::door
