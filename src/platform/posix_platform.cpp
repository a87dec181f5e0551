// The real platform on Linux: the local console on standard input and
// output, the caller's line (posix_line), the system clocks, the signals
// that would end the process, and the end of the process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/key_reader.h"
#include "platform/platform.h"
#include "platform/posix_line.h"

namespace quorvel::platform {

namespace {

std::atomic<bool> g_termination{false};

// The console's own settings while a visit has it in raw mode, for a fault's
// last act.
termios g_console_settings {};
volatile sig_atomic_t g_console_raw = 0;

// Signals whose default ends the process and that arrive from outside: the
// next wait for a key ends the visit in order.
const int k_stop_signals[] = {SIGHUP,  SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals that are also the program's own faults.
const int k_fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};

extern "C" void on_termination_signal(int) { g_termination = true; }

// Sent by another process, a fault signal is one more request to stop. A
// real fault (or an abort) cannot end the visit in order: the console and a
// terminal line get their settings back and the process dies of the signal
// as it would have.
extern "C" void on_fault_signal(int number, siginfo_t* info, void*) {
    if (info->si_code <= 0 && info->si_pid != getpid()) {
        g_termination = true;
        return;
    }
    if (g_console_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_console_settings);
    posix_line::restore_settings();
    signal(number, SIG_DFL);
    raise(number); // delivered once the handler returns
}

void catch_signals() {
    struct sigaction stop {};
    stop.sa_handler = on_termination_signal;
    sigemptyset(&stop.sa_mask);
    for (int number : k_stop_signals) sigaction(number, &stop, nullptr);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaction(number, &stop, nullptr);
    struct sigaction fault {};
    fault.sa_sigaction = on_fault_signal;
    fault.sa_flags = SA_SIGINFO;
    sigemptyset(&fault.sa_mask);
    for (int number : k_fault_signals) sigaction(number, &fault, nullptr);
    signal(SIGPIPE, SIG_IGN); // a vanished peer shows as a failed write
}

class PosixPlatform final : public Platform {
public:
    PosixPlatform() {
        catch_signals();
        input_is_terminal_ = isatty(STDIN_FILENO) == 1;
        utf8_ = console_wants_utf8();
    }

    void console_write(const char* bytes, std::size_t count) override {
        // Followed even when silent: the bytes are those the caller's screen
        // gets, so the position stays the caller's cursor.
        tracker_.feed(bytes, count);
        if (silent_) return;
        for (std::size_t i = 0; i < count; ++i) {
            if (utf8_)
                append_cp437_as_utf8(out_, static_cast<unsigned char>(bytes[i]));
            else
                out_ += bytes[i];
        }
    }

    int console_poll_key() override {
        if (!keyboard_live()) return 0;
        for (;;) {
            while (!keys_.empty()) {
                unsigned char byte = static_cast<unsigned char>(keys_.front());
                keys_.erase(0, 1);
                if (int key = key_reader_.feed(byte, monotonic_ms())) return key;
            }
            // The rest of a sequence split across reads is waited for briefly.
            if (!key_reader_.in_sequence() || !fill_keys(k_sequence_gap_ms)) return 0;
        }
    }

    void console_begin_visit() override {
        if (visit_open_) return;
        visit_open_ = true;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_sigint_);
        if (input_is_terminal_ && tcgetattr(STDIN_FILENO, &saved_termios_) == 0) {
            termios_saved_ = true;
            termios raw = saved_termios_;
            raw.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
            raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
            raw.c_oflag &= ~OPOST; // the bytes reach the screen as the caller gets them
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            g_console_settings = saved_termios_;
            g_console_raw = 1;
            tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
        }
    }

    void console_end_visit() override {
        if (!visit_open_) return;
        flush();
        if (termios_saved_) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios_);
        termios_saved_ = false;
        g_console_raw = 0;
        sigaction(SIGINT, &saved_sigint_, nullptr);
        visit_open_ = false;
    }

    // A console that takes no more output is gone too when it is the visit's
    // only side: nobody would see the prompts. Beside a line it is only the
    // sysop's view, and the caller plays on.
    bool console_hung_up() override { return console_hung_up_ || (console_unwritable_ && posix_line::input_fd() < 0); }

    int console_rows() override {
        winsize size {};
        if (silent_ || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
        return size.ws_row;
    }

    void console_silence() override { silent_ = true; }

    CursorPosition console_cursor() override { return tracker_.position(); }

    LineStatus line_open(const LineChoice& choice, ReceiveHandler handler) override {
        return posix_line::open(choice, handler);
    }
    void line_close() override { posix_line::close(); }
    bool line_write(const char* bytes, std::size_t count) override {
        return posix_line::write(bytes, count);
    }
    bool line_carrier() override { return posix_line::carrier(); }
    WindowSize line_window_size() override { return posix_line::window_size(); }

    void flush() override {
        posix_line::flush();
        if (!out_.empty() && !console_unwritable_ && !write_all(STDOUT_FILENO, out_) && errno != EAGAIN)
            console_unwritable_ = true; // a console gone takes nothing more
        out_.clear();
    }

    std::int64_t wall_time() override { return ::time(nullptr); }

    std::int64_t monotonic_ms() override { return monotonic_ns() / 1000000; }

    // The clock is polled for a few milliseconds of the monotonic clock and
    // the count scaled to a second: what a whole second of the same loop
    // would count, without spending that second.
    std::uint32_t clock_polls_per_second() override {
        flush();
        constexpr std::int64_t k_sample_ns = 2000000;
        constexpr int k_polls_per_look = 1024; // the monotonic clock is read once per so many polls
        const std::int64_t start = monotonic_ns();
        std::int64_t elapsed = 0;
        std::uint64_t count = 0;
        do {
            for (int i = 0; i < k_polls_per_look && wall_time() != k_never; ++i) ++count;
            elapsed = monotonic_ns() - start;
        } while (elapsed < k_sample_ns);
        const std::uint64_t per_second = count * 1000000000 / static_cast<std::uint64_t>(elapsed);
        return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(per_second, 1, UINT32_MAX));
    }

    void sleep_ms(std::int64_t ms) override {
        flush();
        timespec rest {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR && !g_termination) {
        }
    }

    // One poll of the keyboard and the line: a signal, the time or input
    // ends it, and what the line has brought is read at once.
    void wait_for_input(std::int64_t timeout_ms) override {
        flush();
        if (!keys_.empty() && keyboard_live()) return;
        pollfd fds[2];
        nfds_t count = 0;
        const bool keyboard = keyboard_live();
        if (keyboard) fds[count++] = {STDIN_FILENO, POLLIN, 0};
        const nfds_t line = count;
        if (posix_line::input_fd() >= 0) fds[count++] = {posix_line::input_fd(), POLLIN, 0};
        int timeout = static_cast<int>(timeout_ms < 0 ? 0 : timeout_ms);
        if (poll(fds, count, timeout) <= 0) return;
        if (keyboard && fds[0].revents) fill_keys(0);
        if (line < count && fds[line].revents) posix_line::receive();
    }

    void drop_input() override {
        if (keyboard_live()) fill_keys(0);
        keys_.clear();
        posix_line::drop_input();
    }

    bool termination_requested() override { return g_termination; }

    [[noreturn]] void exit_process(int code) override {
        remove_unfinished_temporary_files();
        console_end_visit();
        posix_line::close();
        flush();
        _exit(code);
    }

private:
    static constexpr std::int64_t k_never = -1; // no wall time the clock gives

    static std::int64_t monotonic_ns() {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    bool keyboard_live() const { return input_is_terminal_ && !silent_ && !console_hung_up_; }

    // Moves what the keyboard has typed into keys_, noting a hang-up;
    // whether anything came.
    bool fill_keys(std::int64_t timeout_ms) {
        const std::size_t before = keys_.size();
        pollfd fd {STDIN_FILENO, POLLIN, 0};
        while (poll(&fd, 1, static_cast<int>(timeout_ms)) > 0) {
            if (!(fd.revents & POLLIN)) {
                console_hung_up_ = true; // POLLHUP or POLLERR without data
                break;
            }
            char chunk[256];
            ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) break;
            if (got <= 0) {
                console_hung_up_ = true;
                break;
            }
            keys_.append(chunk, static_cast<std::size_t>(got));
            timeout_ms = 0;
        }
        return keys_.size() > before;
    }

    bool input_is_terminal_ = false;
    bool utf8_ = false;
    bool silent_ = false;
    bool visit_open_ = false;
    bool termios_saved_ = false;
    bool console_hung_up_ = false;
    bool console_unwritable_ = false; // a write to standard output failed
    termios saved_termios_ {};
    struct sigaction saved_sigint_ {};
    std::string out_;
    std::string keys_; // bytes read from the keyboard, not yet keys
    KeyReader key_reader_;
    CursorTracker tracker_;
};

Platform* g_installed = nullptr;

} // namespace

Platform& posix_platform() {
    static PosixPlatform platform;
    return platform;
}

Platform& os() { return g_installed ? *g_installed : posix_platform(); }

void install(Platform* platform) { g_installed = platform; }

void exit_process(int code) {
    os().exit_process(code);
    _exit(code); // not reached: every platform ends the process or throws
}

} // namespace quorvel::platform
