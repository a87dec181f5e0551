// A platform for unit tests: keys scripted on the line and the console, a
// clock the test moves, the bytes each side received, and an exit that
// becomes an exception carrying the code.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/cursor.h"
#include "platform/key_reader.h"
#include "platform/platform.h"

namespace quorvel::testing {

// Thrown by exit_process.
struct ProcessExit {
    int code;
};

class FakePlatform final : public platform::Platform {
public:
    // The script, played in order as the program waits for keys: each key
    // arrives at a wait, so keys typed ahead of a flush are not lost to it.
    // Line keys are the bytes the caller's terminal sends; they reach the
    // program as the real line hands them on (escape sequences dropped,
    // CR LF one Enter).
    void type_on_line(const std::string& keys);
    void type_locally(const std::string& keys);
    void pause(std::int64_t ms); // nothing arrives for this long
    void hang_up();              // the line's carrier drops
    void hang_up_console();      // the local terminal goes away
    void send_termination();     // SIGTERM arrives

    // What each side received, as sent (code page 437 bytes).
    std::string line_output;
    std::string console_output;

    // Settings the test may change before the run.
    platform::LineStatus line_status = platform::LineStatus::open; // what line_open finds
    platform::WindowSize window;    // what a telnet client reported
    bool carrier = true;            // the line has carrier
    int rows = 25;                  // local console rows
    std::int64_t wall = 1766400000; // 2025-12-22 12:00 UTC
    std::int64_t mono_ms = 1000000;
    std::uint32_t polls_per_second = 2000000;
    std::function<void()> on_clock_polls; // runs while the clock polls are counted
    std::function<void()> on_sleep;       // runs after each sleep

    // What the program did to the platform.
    bool console_raw = false;   // between begin and end of a visit
    bool console_was_raw = false;
    bool silenced = false;
    platform::LineChoice opened_line;
    bool line_is_open = false;
    int exit_code = -1;

    void console_write(const char* bytes, std::size_t count) override;
    int console_poll_key() override;
    void console_begin_visit() override;
    void console_end_visit() override;
    bool console_hung_up() override;
    int console_rows() override;
    void console_silence() override;
    platform::CursorPosition console_cursor() override;
    platform::LineStatus line_open(const platform::LineChoice& choice, platform::ReceiveHandler handler) override;
    void line_close() override;
    bool line_write(const char* bytes, std::size_t count) override;
    bool line_carrier() override;
    platform::WindowSize line_window_size() override { return window; }
    void flush() override {}
    std::int64_t wall_time() override;
    std::int64_t monotonic_ms() override;
    std::uint32_t clock_polls_per_second() override {
        if (on_clock_polls) on_clock_polls();
        return polls_per_second;
    }
    void sleep_ms(std::int64_t ms) override;
    void wait_for_input(std::int64_t timeout_ms) override;
    // The keys the keyboard holds; a scripted key arrives only at a wait.
    void drop_input() override { typed_locally_.clear(); }
    bool termination_requested() override;
    [[noreturn]] void exit_process(int code) override;

    // Moves both clocks on.
    void advance(std::int64_t ms);

private:
    struct Event {
        enum Kind { line_key, console_key, pause, hang_up, console_gone, terminate } kind;
        char key = 0;
        std::int64_t ms = 0;
    };
    void play_state_events(); // applies hang-ups at the head of the script
    std::deque<Event> script_;
    std::deque<char> typed_locally_; // keys the local keyboard holds
    platform::ReceiveHandler handler_ = nullptr;
    platform::KeyReader line_keys_;
    bool console_gone_ = false;
    bool terminated_ = false;
    std::int64_t sub_second_ms_ = 0;
    platform::CursorTracker cursor_;
};

} // namespace quorvel::testing
