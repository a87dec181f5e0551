// The telnet protocol of one connection, through Debian's libtelnet. The
// library parses what the caller sends into events: the caller's data,
// which goes on as keys, and negotiations, which the library answers by its
// option table (the door offers to echo and to suppress go-ahead, and asks
// for the window size; refusals and unknown options are answered as the
// protocol says). Everything sent goes through the library, which doubles a
// data byte 255. Not thread-safe: the line serialises the calls.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

struct telnet_t;
union telnet_event_t;

namespace quorvel::platform {

class TelnetSession {
public:
    // What the protocol sends is appended to `outgoing`.
    explicit TelnetSession(std::string& outgoing);
    ~TelnetSession();
    TelnetSession(const TelnetSession&) = delete;
    TelnetSession& operator=(const TelnetSession&) = delete;

    // The door's offers at the start of a visit.
    void offer();
    // Parses what arrived; the caller's data is appended to `data`.
    void receive(const char* bytes, std::size_t count, std::string& data);
    void send(const char* bytes, std::size_t count);

    // The window size the caller reported (0 x 0 until then). A refusal
    // cannot be told from silence: libtelnet reports none while its own
    // request is pending.
    WindowSize window() const { return window_; }
    bool window_reported() const { return window_reported_; }

private:
    static void on_event(telnet_t* telnet, telnet_event_t* event, void* self);

    telnet_t* telnet_ = nullptr;
    std::string& outgoing_;
    std::string* data_ = nullptr;
    WindowSize window_;
    bool window_reported_ = false;
};

} // namespace quorvel::platform
