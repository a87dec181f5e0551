// The caller's line for the visit: choosing and taking over the port, the
// 256-slot ring that the line's handler fills as the key waits read the
// line, carrier, and dropping typed-ahead input.
#pragma once

#include <cstdint>
#include <string>

#include "core/door_info.h"
#include "core/records.h"

namespace quorvel::terminal {

// Chooses the line from the door file, the data file's header (its port
// address), the command line's character set and the environment, and opens
// it; without a line or without carrier the visit stays local (port_number
// 0). What the door file left 0 of the screen size is taken from the window
// a telnet line reports.
void serial_start(const HeaderRecord& header, DoorInfo& door, const std::string& line_charset);
// Gives the line back; nothing to do after a local visit.
void serial_stop();

bool carrier_present();
// The next received byte, 0 when the ring is empty.
std::uint8_t line_get_byte();
// Drops the local keys waiting, what the line has brought that no wait has
// read, and everything in the ring.
void flush_input();

// The line's handler: stores the byte unless the ring is full.
void receive_byte(std::uint8_t byte);

} // namespace quorvel::terminal
