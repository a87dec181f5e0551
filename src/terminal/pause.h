// The timed pauses: the calibration of the clock-polling count kept in the
// data file's header, and the blink of a moved piece.
#pragma once

namespace quorvel::terminal {

// Measures how often the clock can be read in one second, stores it as
// loops_per_second in the header and writes record 0.
void calibrate_pause();

// Waits for the caller's blink delay (tenths of a second), with all output
// sent first; at once when the delay is 0.
void blink_pause();

} // namespace quorvel::terminal
