// The caller's line on Linux, as the real platform drives it: a terminal
// device, a descriptor the board passed on, or standard input and output.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace quorvel::platform::posix_line {

bool open(const LineChoice& choice, ReceiveHandler handler);
void close();
bool write(const char* bytes, std::size_t count);
void flush();
bool carrier();
// A descriptor that becomes readable when a byte has arrived or the line has
// hung up; -1 while no line is open.
int wake_fd();

} // namespace quorvel::platform::posix_line
