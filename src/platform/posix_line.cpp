// The caller's line on Linux. The visit's own waits read it: they poll its
// descriptor beside the local keyboard, and receive() turns what has come
// into keys (through the telnet protocol on a telnet line, from UTF-8 for a
// caller who asked for it, escape sequences dropped) and hands each to the
// handler, as the UART's receive interrupt did. End of file or an error
// marks the line as hung up, which carrier() then reports. Sending is
// buffered; a flush hands the whole buffer to the line in one call that
// never blocks, and waits for room only when the line takes no more, at
// most a minute (and for clear-to-send on a serial port), reading the line
// meanwhile; after that, or after a hang-up, the line counts as gone. On a
// telnet line the protocol's answers join the send buffer and go out with
// the next flush.
#include "platform/posix_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/cp437.h"
#include "platform/key_reader.h"
#include "platform/telnet.h"

namespace quorvel::platform::posix_line {

namespace {

constexpr std::int64_t k_send_bound_ms = 60000;
constexpr std::size_t k_flush_at = 4096;
constexpr int k_cts_poll_ms = 10;
// No more bytes than the 255 keys an empty ring takes are read at once, so
// that a wait, which reads only when the ring is empty, drops none.
constexpr std::size_t k_read_at_most = 255;

struct Line {
    int fd = -1;
    bool owned = false;     // opened here, so closed here
    bool stdio = false;     // standard input, sending on standard output
    bool is_socket = false;
    // Where a flush writes without ever blocking: the line, or a
    // description of its own for a terminal or pipe that blocks.
    int sender = -1;
    bool sender_owned = false;
    int blocking_flags = -1; // the flags to give back, when none of its own could be had
    bool modem = false;     // a serial port: carrier and clear-to-send are modem lines
    bool settings_saved = false;
    termios settings {};
    bool utf8 = false;
    ReceiveHandler handler = nullptr;
    KeyReader keys;
    Utf8Reader characters;
    bool hung_up = false;
    bool send_failed = false;
    std::int64_t opened_ms = 0;
    std::string pending;
    std::string data; // the caller's data in what receive() read
    std::unique_ptr<TelnetSession> telnet;
};

Line g_line;

std::int64_t now_ms() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The keys in bytes the caller sent, to the handler.
void hand_on(const char* bytes, std::size_t count) {
    if (g_line.telnet) {
        g_line.data.clear();
        g_line.telnet->receive(bytes, count, g_line.data);
        bytes = g_line.data.data();
        count = g_line.data.size();
    }
    const std::int64_t now = now_ms();
    for (std::size_t i = 0; i < count; ++i) {
        int character = static_cast<unsigned char>(bytes[i]);
        if (g_line.utf8) character = g_line.characters.feed(static_cast<unsigned char>(character));
        if (character < 0) continue;
        if (int key = g_line.keys.feed(static_cast<unsigned char>(character), now))
            g_line.handler(static_cast<std::uint8_t>(key));
    }
}

bool is_socket(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// The descriptor the choice names, opened when it is a device; -1 when none.
int open_choice(const LineChoice& choice, bool& owned) {
    owned = false;
    switch (choice.kind) {
    case LineChoice::Kind::device: {
        std::string path = choice.io_port ? device_at_port("/sys/class/tty", choice.io_port) : choice.device;
        if (path.empty()) return -1;
        // Non-blocking, so that a port without carrier cannot hold the open.
        int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        if (!isatty(fd)) {
            ::close(fd);
            return -1;
        }
        owned = true;
        return fd;
    }
    case LineChoice::Kind::descriptor:
    case LineChoice::Kind::telnet:
        return choice.descriptor >= 0 && fcntl(choice.descriptor, F_GETFL) != -1 ? choice.descriptor : -1;
    case LineChoice::Kind::stdio:
        return STDIN_FILENO;
    case LineChoice::Kind::none:
        break;
    }
    return -1;
}

// Raw for the visit: no echo, no canonical mode, no output processing, no
// signal keys; speed, framing and flow control stay as the board set them.
bool make_raw(int fd) {
    if (tcgetattr(fd, &g_line.settings) != 0) return false;
    termios raw = g_line.settings;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_oflag &= ~OPOST;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
    g_line.settings_saved = true;
    return true;
}

// What the caller typed before the door took the line is dropped, as a
// stale byte is at the start of a visit; a telnet client's negotiations
// among it are still answered.
void discard_typed_ahead(int fd) {
    if (isatty(fd)) {
        tcflush(fd, TCIFLUSH);
        return;
    }
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0) return;
    std::string dropped;
    while (waiting > 0) {
        pollfd ready {fd, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
        char chunk[256];
        ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, static_cast<std::size_t>(waiting)));
        if (got <= 0) return;
        waiting -= static_cast<int>(got);
        if (g_line.telnet) g_line.telnet->receive(chunk, static_cast<std::size_t>(got), dropped);
        dropped.clear();
    }
}

void fail_sending() {
    g_line.send_failed = true;
    g_line.hung_up = true;
    g_line.pending.clear();
}

bool clear_to_send(std::int64_t deadline) {
    if (!g_line.modem) return true;
    for (;;) {
        int bits = 0;
        if (ioctl(g_line.fd, TIOCMGET, &bits) != 0) return false;
        if (bits & TIOCM_CTS) return true;
        if (now_ms() >= deadline) return false;
        timespec pause {0, k_cts_poll_ms * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

// Standard output is the sending side of a stdio line.
int send_fd() { return g_line.stdio ? STDOUT_FILENO : g_line.fd; }

// A socket is sent to without waiting call by call, a device opened here is
// non-blocking already, and a plain file never blocks. A terminal or pipe
// the board handed over gets a description of its own, so that the board's
// stays as it is; only when none can be had is the board's made
// non-blocking for the visit.
void open_sender() {
    const int fd = send_fd();
    g_line.sender = fd;
    const int flags = fcntl(fd, F_GETFL);
    struct stat info {};
    if (g_line.is_socket || flags < 0 || (flags & O_NONBLOCK) || fstat(fd, &info) != 0 ||
        !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
        return;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) {
        g_line.sender = own;
        g_line.sender_owned = true;
    } else if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        g_line.blocking_flags = flags;
    }
}

void close_sender() {
    if (g_line.sender_owned) ::close(g_line.sender);
    g_line.sender = -1;
    g_line.sender_owned = false;
    g_line.blocking_flags = -1;
}

// As much of the bytes as the line takes now; -1 with errno EAGAIN when it
// takes nothing.
ssize_t send_now(const char* bytes, std::size_t count) {
    if (g_line.is_socket) return ::send(g_line.sender, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    return ::write(g_line.sender, bytes, count);
}

// Waits until the line can take more, at most until the deadline, reading
// what the caller sends meanwhile; false on a hang-up.
bool wait_for_room(std::int64_t deadline) {
    for (;;) {
        const std::int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        pollfd ready[2] = {{g_line.sender, POLLOUT, 0}, {g_line.fd, POLLIN, 0}};
        const int polled = poll(ready, 2, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        if (ready[1].revents) receive();
        if (g_line.hung_up) return false;
        if (ready[0].revents & POLLOUT) return true;
        if (ready[0].revents) return false; // an error or a hang-up on the sending side
    }
}

// Closes what open() made and forgets the line.
void release() {
    close_sender();
    const int fd = g_line.fd;
    g_line.fd = -1; // first, for a signal handler's restore_settings()
    if (g_line.owned) ::close(fd);
    g_line = Line {};
}

// Sends bytes of the program's own: as they are, as UTF-8 glyphs, and
// through the protocol on a telnet line.
void queue(const char* bytes, std::size_t count) {
    std::string glyphs;
    if (g_line.utf8) {
        for (std::size_t i = 0; i < count; ++i) append_cp437_as_utf8(glyphs, static_cast<unsigned char>(bytes[i]));
        bytes = glyphs.data();
        count = glyphs.size();
    }
    if (g_line.telnet)
        g_line.telnet->send(bytes, count);
    else
        g_line.pending.append(bytes, count);
}

} // namespace

LineStatus open(const LineChoice& choice, ReceiveHandler handler) {
    if (g_line.fd >= 0 || !handler) return LineStatus::none;
    bool owned = false;
    int fd = open_choice(choice, owned);
    if (fd < 0) return LineStatus::none;

    g_line.fd = fd;
    g_line.owned = owned;
    g_line.stdio = choice.kind == LineChoice::Kind::stdio;
    g_line.is_socket = is_socket(fd);
    int bits = 0;
    g_line.modem = isatty(fd) && ioctl(fd, TIOCMGET, &bits) == 0;
    // With stdio the local console's code owns the terminal's mode.
    if (!g_line.stdio && isatty(fd) && !make_raw(fd)) {
        release();
        return LineStatus::not_raw;
    }
    g_line.utf8 = choice.utf8;
    g_line.handler = handler;
    if (choice.kind == LineChoice::Kind::telnet) {
        g_line.telnet = std::make_unique<TelnetSession>(g_line.pending);
        g_line.telnet->offer();
    }
    discard_typed_ahead(fd);
    open_sender();
    g_line.opened_ms = now_ms();
    if (g_line.telnet) flush(); // the offers go out at once
    return LineStatus::open;
}

void close() {
    if (g_line.fd < 0) return;
    flush();
    restore_settings();
    release();
}

void restore_settings() {
    if (g_line.fd >= 0 && g_line.settings_saved) tcsetattr(g_line.fd, TCSANOW, &g_line.settings);
    if (g_line.blocking_flags >= 0) fcntl(g_line.sender, F_SETFL, g_line.blocking_flags);
}

bool write(const char* bytes, std::size_t count) {
    if (g_line.fd < 0 || g_line.send_failed) return false;
    queue(bytes, count);
    if (g_line.pending.size() >= k_flush_at) flush();
    return !g_line.send_failed;
}

void flush() {
    if (g_line.fd < 0 || g_line.send_failed || g_line.pending.empty()) return;
    // Answers to the telnet client that a wait for room brings in join the
    // buffer, to go with the next flush.
    std::string out;
    out.swap(g_line.pending);
    std::size_t done = 0;
    std::int64_t deadline = now_ms() + k_send_bound_ms;
    while (done < out.size()) {
        if (!clear_to_send(deadline)) return fail_sending();
        const ssize_t sent = send_now(out.data() + done, out.size() - done);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            deadline = now_ms() + k_send_bound_ms;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for_room(deadline)) return fail_sending();
        } else {
            return fail_sending();
        }
    }
}

bool carrier() {
    if (g_line.fd < 0 || g_line.hung_up) return false;
    if (!g_line.modem) return true;
    int bits = 0;
    return ioctl(g_line.fd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CD);
}

WindowSize window_size(std::int64_t wait_ms) {
    if (g_line.fd < 0 || !g_line.telnet) return {};
    const std::int64_t deadline = g_line.opened_ms + wait_ms;
    while (!g_line.telnet->window_reported() && !g_line.hung_up) {
        flush(); // the answers the client may wait for
        const std::int64_t left = deadline - now_ms();
        if (left <= 0) break;
        pollfd ready {g_line.fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled > 0) receive();
        else if (polled < 0 && errno != EINTR) break;
    }
    return g_line.telnet->window();
}

int input_fd() { return g_line.fd; }

void receive() {
    if (g_line.fd < 0 || g_line.hung_up) return;
    for (;;) {
        char chunk[k_read_at_most];
        const ssize_t got = ::read(g_line.fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) {
            g_line.hung_up = true; // end of file, or the line failed
            return;
        }
        hand_on(chunk, static_cast<std::size_t>(got));
        if (!g_line.keys.in_sequence()) return;
        pollfd ready {g_line.fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(k_sequence_gap_ms)) <= 0) return;
    }
}

void drop_input() {
    if (g_line.fd >= 0 && !g_line.hung_up) discard_typed_ahead(g_line.fd);
}

std::string device_at_port(const std::string& class_dir, unsigned port) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(class_dir, error), end; !error && it != end; it.increment(error)) {
        const auto& entry = *it;
        std::string name = entry.path().filename().string();
        if (name.rfind("ttyS", 0) != 0) continue;
        std::ifstream in(entry.path() / "port");
        std::string text;
        if (!(in >> text)) continue;
        char* rest = nullptr;
        unsigned long value = std::strtoul(text.c_str(), &rest, 0);
        if (rest != text.c_str() && *rest == '\0' && value == port) return "/dev/" + name;
    }
    return "";
}

} // namespace quorvel::platform::posix_line
