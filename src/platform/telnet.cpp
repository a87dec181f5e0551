// A telnet connection's protocol state through libtelnet.
#include "platform/telnet.h"

#include <cstddef> // libtelnet.h uses size_t without including it

#include <libtelnet.h>

namespace quorvel::platform {

namespace {

// What the door agrees to when the caller asks: it echoes and suppresses
// go-ahead itself, takes the caller's window size, and passes 8-bit data
// both ways. Every other option is refused.
const telnet_telopt_t k_options[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

TelnetSession::TelnetSession(std::string& outgoing)
    : telnet_(telnet_init(k_options, on_event, 0, this)), outgoing_(outgoing) {}

TelnetSession::~TelnetSession() {
    if (telnet_) telnet_free(telnet_);
}

void TelnetSession::offer() {
    if (!telnet_) return;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
}

void TelnetSession::receive(const char* bytes, std::size_t count, std::string& data) {
    if (!telnet_) return;
    data_ = &data;
    telnet_recv(telnet_, bytes, count);
    data_ = nullptr;
}

void TelnetSession::send(const char* bytes, std::size_t count) {
    if (telnet_) telnet_send(telnet_, bytes, count);
}

void TelnetSession::on_event(telnet_t*, telnet_event_t* event, void* self) {
    auto& session = *static_cast<TelnetSession*>(self);
    switch (event->type) {
    case TELNET_EV_DATA:
        if (session.data_) session.data_->append(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SEND:
        session.outgoing_.append(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SUBNEGOTIATION:
        if (event->sub.telopt == TELNET_TELOPT_NAWS && event->sub.size == 4) {
            auto byte = [&](int i) { return static_cast<unsigned char>(event->sub.buffer[i]); };
            session.window_.columns = byte(0) << 8 | byte(1);
            session.window_.rows = byte(2) << 8 | byte(3);
            session.window_reported_ = true;
        }
        break;
    default: // negotiations the option table answers, warnings of a confused peer
        break;
    }
}

} // namespace quorvel::platform
