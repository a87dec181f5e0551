// Keys out of a terminal's bytes.
#include "platform/key_reader.h"

namespace quorvel::platform {

namespace {

// A state machine fed one byte at a time: feed follows a sequence through its states and gives 0
// until a key is complete, while start handles bytes that belong to no sequence. The caller
// supplies the time, and it must not run backwards for the gap check to work.
constexpr unsigned char k_escape = 27;

bool is_parameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

} // namespace

// A byte outside any sequence.
int KeyReader::start(unsigned char byte) {
    const bool after_cr = after_cr_;
    after_cr_ = byte == '\r';
    if (byte == k_escape) {
        state_ = State::escape;
        return 0;
    }
    if (byte == 0 || (byte == '\n' && after_cr)) return 0;
    return byte;
}

int KeyReader::feed(unsigned char byte, std::int64_t now_ms) {
    if (state_ != State::idle && now_ms - last_ms_ > k_sequence_gap_ms) state_ = State::idle;
    last_ms_ = now_ms;
    switch (state_) {
    case State::idle:
        return start(byte);
    case State::escape:
        if (byte == '[') {
            state_ = State::csi;
            first_parameter_ = 0;
            parameter_done_ = false;
            return 0;
        }
        if (byte == 'O') {
            state_ = State::ss3;
            return 0;
        }
        state_ = State::idle;
        // The ESC is dropped but this byte still counts; a second ESC begins a new sequence.
        return start(byte);
    case State::csi:
        if (byte == '[' && first_parameter_ == 0 && !parameter_done_) {
            state_ = State::linux_function; // ESC [ [ A to E: F1 to F5 on the Linux console
            return 0;
        }
        if (byte >= '0' && byte <= '9') {
            // Growth stops once the value reaches 1000, so it never exceeds 9999 and cannot
            // overflow.
            if (!parameter_done_ && first_parameter_ >= 0 && first_parameter_ < 1000)
                first_parameter_ = first_parameter_ * 10 + (byte - '0');
            return 0;
        }
        if (is_parameter(byte)) {
            // ESC [ 3 ; 5 ~ still reads as Delete, as only the first parameter counts; ESC [ ? 3 ~
            // does not.
            if (byte == ';') parameter_done_ = true;
            else if (!parameter_done_) first_parameter_ = -1;
            return 0;
        }
        state_ = State::idle;
        if (is_final(byte)) return byte == '~' && first_parameter_ == 3 ? k_delete_key : 0;
        // A control byte breaks the sequence off and is read afresh, so Enter is not lost.
        return start(byte);
    case State::ss3:
        if (is_parameter(byte)) return 0;
        [[fallthrough]];
    case State::linux_function:
        state_ = State::idle;
        return is_final(byte) ? 0 : start(byte);
    }
    return 0;
}

} // namespace quorvel::platform
