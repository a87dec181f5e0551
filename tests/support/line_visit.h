// One visit of the built program as a board starts it, the caller on a line
// of his own: a pty named as COM1, or a socket passed on as a descriptor,
// plain or speaking telnet. The test reads the caller's screen as it comes
// and types as the caller; the console is read along, so that the program
// never waits on it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_process.h"
#include "support/screen.h"
#include "support/visit_run.h"

namespace quorvel::testing {

// The data in what a telnet server sent, without the protocol's bytes.
std::string telnet_data(const std::string& received);

struct LineVisitOptions {
    enum class Line { pty, socket, telnet };
    Line line = Line::pty;
    bool raw = true; // the board left the pty raw
    std::map<std::string, std::string> environment {};
    std::vector<std::string> arguments {}; // after the door file's path
    std::string typed_ahead {};            // written to the line before the program starts
};

class LineVisit {
public:
    // The caller of `caller` is written to chain.txt, remote on COM1.
    LineVisit(const TempDir& dir, Caller caller, const LineVisitOptions& options = {});
    // A caller of security 10 on a raw pty.
    LineVisit(const TempDir& dir, int user_number, const char* name);
    ~LineVisit();

    // Waits for the text to arrive after everything waited for so far.
    bool wait_for(const std::string& text, int timeout_ms = 15000);
    // Answers a prompt once it has come.
    void answer(const std::string& prompt, const std::string& keys);
    // Keys one at a time, as a caller types them.
    void type(const std::string& keys);
    // Bytes in one write.
    void send(const std::string& bytes);
    // Reads what arrives within the time.
    void drain(int timeout_ms = 200);
    // The caller's end goes away.
    void hang_up();
    int end(int timeout_ms = 15000);

    // What the caller's line received, and the caller's screen (on a telnet
    // line, its data), read with a code page 437 or a UTF-8 terminal model.
    const std::string& received() const { return received_; }
    Screen screen(bool utf8 = false) const;
    Pty& console() { return console_; }
    Pty& line_pty() { return line_; } // the pty of a pty line
    // The settings of the console and of the pty line as the program found
    // them, to compare with those it leaves.
    const std::string& console_mode_at_start() const { return console_mode_; }
    const std::string& line_mode_at_start() const { return line_mode_; }
    ProgramProcess& program() { return *program_; }

private:
    Pty console_ {25, 80};
    Pty line_ {24, 80};
    int end_ = -1; // the caller's end: the pty's master or a socket
    bool socket_ = false;
    bool telnet_ = false;
    std::string console_mode_;
    std::string line_mode_;
    std::string received_;
    std::size_t read_ = 0;
    std::unique_ptr<ProgramProcess> program_;
};

} // namespace quorvel::testing
