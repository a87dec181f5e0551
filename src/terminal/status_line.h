// Row 1 of every screen (the title, or the minutes warning in the last five
// minutes) and the local status line on row 25, whose redraw ends the visit
// when the caller's minutes are used up.
#pragma once

namespace quorvel::terminal {

// Redraws the status line on the local console, or ends the visit with
// "Your time has run out" (exit code 0) when no minutes are left.
void update_status_line();
// Draws row 1 when needed, then update_status_line.
void show_time_line();

} // namespace quorvel::terminal
