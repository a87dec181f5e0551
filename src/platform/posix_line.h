// The caller's line on Linux, as the real platform drives it: a terminal
// device, a descriptor the board passed on (a plain byte stream, or a socket
// that speaks telnet), or standard input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quorvel::platform::posix_line {

// Opens the line, sets a terminal raw (standard input's mode belongs to the
// console), drops what was typed before and offers a telnet client
// character mode. The keys go to the handler as receive() reads them.
LineStatus open(const LineChoice& choice, ReceiveHandler handler);
// Sends what is pending and puts the line's settings back as open found
// them.
void close();
// Puts a terminal line's settings (and the blocking mode of a line handed
// over, when the visit had to change it) back and nothing else; safe in a
// signal handler, for a fault that ends the process at once.
void restore_settings();
// Buffered until flush(); false once sending has failed for good.
bool write(const char* bytes, std::size_t count);
// Sends what is buffered. While the line takes no more it also reads what
// the caller sends, so that a hang-up ends the wait.
void flush();
// Carrier detect on a serial port; elsewhere the other end still there.
bool carrier();
// The window size a telnet client reported; waits for the report until
// `wait_ms` after open at most (a client that refuses it, or never answers,
// costs that wait). 0 x 0 on other lines or without a report.
constexpr std::int64_t k_window_wait_ms = 2000;
WindowSize window_size(std::int64_t wait_ms = k_window_wait_ms);

// The descriptor that becomes readable when the caller has sent something
// or hung up, for a wait to poll; -1 while no line is open.
int input_fd();
// Once a poll found input_fd() ready: reads what has come, answers the
// telnet client, hands the keys to the handler and notes a hang-up. The
// rest of an escape sequence split across reads is waited for briefly.
void receive();
// Drops what the caller has sent that receive() has not read yet; a telnet
// client's negotiations among it are still answered.
void drop_input();

// The tty device (/dev/<name>) whose I/O port, as the serial driver reports
// it under `class_dir` (/sys/class/tty), is `port`; "" when there is none.
std::string device_at_port(const std::string& class_dir, unsigned port);

} // namespace quorvel::platform::posix_line
