// The visit's time: its limit from the daily allowance and the board's
// seconds left, the minutes left of it, charging the minutes used, and the
// end of a visit whose time has run out.
#pragma once

namespace quorvel::terminal {

// The terminal's visit_minutes less the whole minutes elapsed, never below 0.
int minutes_left();
// Works out visit_minutes from the lent door file and caller's record
// (terminal.h), starting the caller's daily count again on a new calendar
// day, and writes the caller's record.
void compute_visit_limit();
// Adds this visit's minutes, to the nearest minute, to minutes_today, sets
// last_on to now and writes the caller's record.
void charge_visit_time();

// Ends a visit that its time has cut short: what the dialogue under way had
// written falls, the minutes used stand, and the process exits with the code.
[[noreturn]] void end_visit_charged(int exit_code);

} // namespace quorvel::terminal
