// The visit's time: its limit from the daily allowance and the board's
// seconds left, the minutes left of it, and charging the minutes used.
#pragma once

namespace quorvel::terminal {

// visit_minutes less the whole minutes elapsed, never below 0.
int minutes_left();
// Works out visit_minutes, starting the caller's daily count again on a new
// calendar day, and writes caller_record.
void compute_visit_limit();
// Adds this visit's minutes, to the nearest minute, to minutes_today, sets
// last_on to now and writes caller_record.
void charge_visit_time();

} // namespace quorvel::terminal
