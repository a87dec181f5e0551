// The one place keys are read. While it waits, get_key watches the line's
// carrier, the signals that would end the process, the status line's
// minute and the caller's idle time.
#pragma once

namespace quorvel::terminal {

// The next key from the caller's line or the local keyboard, 1 to 255.
// Ends the visit on a lost carrier or hang-up (exit code 100, no minutes
// charged) and after the idle limit (exit code 100, minutes charged).
int get_key();

// The next local key that a wait has read, without waiting; 0 when none.
int local_get_key();

} // namespace quorvel::terminal
