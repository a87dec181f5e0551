// Visits of the built program with the caller on a line.
#include "support/line_visit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>

#include <libtelnet.h>

#include "support/door_setup.h"

namespace quorvel::testing {

// The data in what a telnet server sent, without the protocol's bytes.
std::string telnet_data(const std::string& received) {
    // The table holds only its end marker, so libtelnet agrees to no option. The replies it wants
    // to send arrive as events, and on_event drops everything but data.
    static const telnet_telopt_t no_options[] = {{-1, 0, 0}};
    std::string data;
    auto on_event = [](telnet_t*, telnet_event_t* event, void* into) {
        if (event->type == TELNET_EV_DATA) static_cast<std::string*>(into)->append(event->data.buffer, event->data.size);
    };
    // Each call parses the whole stream with a fresh state, so a command that was split between
    // two reads is still recognised.
    telnet_t* telnet = telnet_init(no_options, on_event, 0, &data);
    telnet_recv(telnet, received.data(), received.size());
    telnet_free(telnet);
    return data;
}

// The order matters: the door file, the line and its settings, the typed-ahead bytes and the
// recorded terminal modes must all be in place before the program starts. caller is a copy, so
// setting its remote fields leaves the test's own value alone.
LineVisit::LineVisit(const TempDir& dir, Caller caller, const LineVisitOptions& options) {
    caller.remote = 1;
    if (options.line == LineVisitOptions::Line::pty) caller.com_port = 1;
    dir.write("chain.txt", chain_text(caller));
    std::map<std::string, std::string> environment = options.environment;
    int program_end = -1;
    if (options.line == LineVisitOptions::Line::pty) {
        if (options.raw) make_raw(line_.slave());
        environment["QUORVEL_COM1"] = line_.slave_name();
        end_ = line_.master();
    } else {
        int ends[2];
        // Both ends are made close-on-exec, and the next step lifts that from the program's end
        // alone. If the program also inherited the caller's end, it would hold its own line open
        // and never see a hang-up.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("socketpair");
        fcntl(ends[0], F_SETFD, 0); // the program's end is inherited
        program_end = ends[0];
        end_ = ends[1];
        socket_ = true;
        telnet_ = options.line == LineVisitOptions::Line::telnet;
        const char* kind = options.line == LineVisitOptions::Line::telnet ? "telnet:" : "fd:";
        // The descriptor keeps its number across fork and exec, so the number can be passed as
        // text, as in fd:7.
        environment["QUORVEL_LINE"] = kind + std::to_string(program_end);
    }
    send(options.typed_ahead);
    console_mode_ = terminal_mode(console_.slave());
    line_mode_ = terminal_mode(line_.slave());
    std::vector<std::string> arguments = {dir.file("chain.txt")};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    program_ = std::make_unique<ProgramProcess>(dir.file("quorvel"), arguments, console_, environment);
    // The child has its own copy by now. With this one closed, the line reads as ended once the
    // program's side is gone.
    if (program_end >= 0) ::close(program_end);
}

LineVisit::LineVisit(const TempDir& dir, int user_number, const char* name)
    : LineVisit(dir, Caller {.user_number = user_number, .name = name, .security = 10}) {}

// The program is stopped before its line is closed. Only a socket is closed here, because a pty's
// master belongs to line_, which closes it itself.
LineVisit::~LineVisit() {
    program_.reset();
    if (socket_ && end_ >= 0) ::close(end_);
}

void LineVisit::drain(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Emptied on every round, so that output to the console does not fill its pty and block
        // the program while the test watches the line.
        console_.drain(0);
        if (end_ < 0) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready {end_, POLLIN, 0};
        // Once the time is up the wait is 0, which still collects what has already arrived.
        if (poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return;
        char chunk[4096];
        ssize_t got = ::read(end_, chunk, sizeof chunk);
        if (got <= 0) return;
        received_.append(chunk, static_cast<std::size_t>(got));
    }
}

// Searches from read_, just behind the last match: after a 5-byte text found at 100 the next
// search starts at 105, so a prompt shown twice must come twice. On a telnet line the search sees
// the raw bytes, protocol included. A timeout records a test failure, leaves read_ where it was
// and lets the test go on.
bool LineVisit::wait_for(const std::string& text, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // Short slices let the console be read between waits for the line.
        drain(20);
        const std::size_t at = received_.find(text, read_);
        if (at != std::string::npos) {
            read_ = at + text.size();
            return true;
        }
    }
    ADD_FAILURE() << "never came: " << text << "\n" << screen().dump();
    return false;
}

void LineVisit::answer(const std::string& prompt, const std::string& keys) {
    if (wait_for(prompt)) type(keys);
}

void LineVisit::type(const std::string& keys) {
    for (char key : keys) {
        send(std::string(1, key));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// After a hang-up, or with nothing to send, this does nothing. A write that takes only part of the
// bytes counts as a failure.
void LineVisit::send(const std::string& bytes) {
    if (end_ >= 0 && !bytes.empty() && ::write(end_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        ADD_FAILURE() << "the line took no keys";
}

// A pty is closed through line_, so that its destructor does not close the same descriptor again.
// Setting end_ to -1 makes drain and send pass over the line from then on.
void LineVisit::hang_up() {
    if (socket_)
        ::close(end_);
    else
        line_.close_master();
    end_ = -1;
}

// Waiting alternates with reading, since a program blocked on full output would never end. The
// drain comes before the return, so the last output is in received_ when the code is handed back.
int LineVisit::end(int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        const int code = program_->wait(20);
        drain(0);
        if (code != -1) return code;
    }
    return -1;
}

// Builds a new screen from everything received so far, so each call stands alone and earlier calls
// leave no trace.
Screen LineVisit::screen(bool utf8) const {
    const std::string shown = telnet_ ? telnet_data(received_) : received_;
    Screen seen;
    if (utf8)
        seen.feed_utf8(shown);
    else
        seen.feed(shown);
    return seen;
}

} // namespace quorvel::testing
