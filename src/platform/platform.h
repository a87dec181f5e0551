// The operating system as the door sees it: the local console, the caller's
// line, the two clocks, waiting, and the end of the process. Everything above
// this layer reaches the system only through the one installed Platform, so
// that a test can put a fake behind it; files are plain functions (files.h),
// since tests use real temporary directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::platform {

// Where the caller's line is, as the board handed it over.
struct LineChoice {
    enum class Kind { none, device, descriptor, telnet, stdio };
    Kind kind = Kind::none;
    // Kind::device: the terminal device to open, or, when io_port is not 0,
    // the serial port whose I/O port the serial driver reports as io_port.
    std::string device;
    unsigned io_port = 0;
    // Kind::descriptor: the open socket or pty; Kind::telnet: the socket
    // that speaks telnet.
    int descriptor = -1;
    // The caller's terminal shows UTF-8: the line's glyphs go out as UTF-8
    // and typed characters come in as their code page 437 bytes.
    bool utf8 = false;
};

// What line_open found.
enum class LineStatus {
    open,
    none,    // no such line, or it cannot be opened
    not_raw, // a terminal that refused to be set raw; given back untouched
};

// The caller's window as the line reports it; 0 where it says nothing.
struct WindowSize {
    int columns = 0;
    int rows = 0;
};

// 0-based, as the console's cursor tracking counts.
struct CursorPosition {
    int row = 0;
    int column = 0;
};

// Called for every key that arrives on the line, as the visit's waits read
// it; it plays the UART's receive interrupt.
using ReceiveHandler = void (*)(std::uint8_t byte);

class Platform {
public:
    virtual ~Platform() = default;

    // Local console. Output is buffered until flush().
    virtual void console_write(const char* bytes, std::size_t count) = 0;
    // The next local key that has come, without waiting, 0 when none; the
    // keyboard is read by wait_for_input.
    virtual int console_poll_key() = 0;
    // Raw mode and SIGINT ignored while a visit is open; end puts back what
    // begin found.
    virtual void console_begin_visit() = 0;
    virtual void console_end_visit() = 0;
    // The local terminal went away (end of file or hang-up on its input, or,
    // with no line open, output it no longer takes).
    virtual bool console_hung_up() = 0;
    // Rows of the local terminal, 0 when it is not a terminal.
    virtual int console_rows() = 0;
    // With the caller on standard input and output there is no local console.
    virtual void console_silence() = 0;
    // Where the local cursor stands, followed through the bytes written.
    virtual CursorPosition console_cursor() = 0;

    // The caller's line. Opening sets a terminal raw and drops what was
    // typed before; from then on every key that arrives goes to the handler
    // (protocol bytes, escape sequences, NULs and the LF of a CR LF never
    // reach it), read by wait_for_input. Without an open line the visit runs
    // locally.
    virtual LineStatus line_open(const LineChoice& choice, ReceiveHandler handler) = 0;
    virtual void line_close() = 0;
    // Buffered until flush(); false once sending has failed for good (no
    // clear-to-send within its bound, or the line is gone).
    virtual bool line_write(const char* bytes, std::size_t count) = 0;
    virtual bool line_carrier() = 0;
    // The caller's window size as a telnet client reports it, waiting a
    // little for the report at the start of a visit.
    virtual WindowSize line_window_size() = 0;

    // Sends what both sides have buffered.
    virtual void flush() = 0;

    // Seconds since 1970 for stamps and dates.
    virtual std::int64_t wall_time() = 0;
    // Milliseconds of a clock that never jumps, for the visit's timers.
    virtual std::int64_t monotonic_ms() = 0;
    // How many times the wall clock can be read within one second: the
    // spin that the blink pause was once timed by, counted over a few
    // milliseconds and scaled to the second.
    virtual std::uint32_t clock_polls_per_second() = 0;
    // Flushes, then sleeps.
    virtual void sleep_ms(std::int64_t ms) = 0;
    // Flushes, then waits until a key may be there (line or console) or the
    // time has passed, whichever comes first; what came is read before it
    // returns, the line's keys handed to its handler.
    virtual void wait_for_input(std::int64_t timeout_ms) = 0;
    // Drops what the keyboard and the line have brought that is no key
    // taken yet, read or not (the line's ring is the caller's to empty).
    virtual void drop_input() = 0;

    // A signal whose default would end the process (SIGHUP, SIGTERM,
    // SIGQUIT, SIGUSR1 ...) has arrived.
    virtual bool termination_requested() = 0;

    // Flushes both sides and ends the process.
    [[noreturn]] virtual void exit_process(int code) = 0;
};

// The installed platform; the real one unless a test installed another.
Platform& os();
void install(Platform* platform);

// Ends the process through the installed platform.
[[noreturn]] void exit_process(int code);

// The real platform on Linux.
Platform& posix_platform();

} // namespace quorvel::platform
