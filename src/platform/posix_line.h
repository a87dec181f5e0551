// The caller's line on Linux, as the real platform drives it: a terminal
// device, a descriptor the board passed on, or standard input and output.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace quorvel::platform::posix_line {

// Opens the line and starts its receiver; false when there is no such line.
// The line's settings are left as found.
bool open(const LineChoice& choice, ReceiveHandler handler);
// Sends what is pending, stops the receiver and puts the line's settings
// back as open found them.
void close();
// Buffered until flush(); false once sending has failed for good.
bool write(const char* bytes, std::size_t count);
void flush();
// Carrier detect on a serial port; elsewhere the other end still there.
bool carrier();
// A descriptor that becomes readable when a byte has arrived or the line has
// hung up; -1 while no line is open. clear_wake() empties it once the waiter
// has woken.
int wake_fd();
void clear_wake();

// The tty device (/dev/<name>) whose I/O port, as the serial driver reports
// it under `class_dir` (/sys/class/tty), is `port`; "" when there is none.
std::string device_at_port(const std::string& class_dir, unsigned port);

} // namespace quorvel::platform::posix_line
