// The keys in the bytes a terminal sends. Cursor and function keys come as
// escape sequences (ESC [ ... final, ESC O x, ESC [ [ x); no dialogue uses
// them, so they are dropped whole, except Delete (ESC [ 3 ~), which reads as
// byte 127 and erases like Backspace. An ESC that no sequence follows is
// dropped alone. A sequence may arrive in pieces: a byte that comes within
// k_sequence_gap_ms of the one before it continues the sequence, a later one
// starts afresh. A NUL is no key, and an LF right after a CR is the rest of
// the same Enter.
#pragma once

#include <cstdint>

namespace quorvel::platform {

constexpr std::int64_t k_sequence_gap_ms = 50;
constexpr int k_delete_key = 127;

class KeyReader {
public:
    // Takes one byte that arrived at `now_ms`; the key it makes, or 0.
    int feed(unsigned char byte, std::int64_t now_ms);
    // Part of an escape sequence has come and more may follow.
    bool in_sequence() const { return state_ != State::idle; }

private:
    enum class State { idle, escape, csi, ss3, linux_function };
    int start(unsigned char byte);

    State state_ = State::idle;
    std::int64_t last_ms_ = 0;
    int first_parameter_ = 0; // of a CSI sequence; -1 once it is not a plain number
    bool parameter_done_ = false;
    bool after_cr_ = false;
};

} // namespace quorvel::platform
