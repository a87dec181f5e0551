// Follows the cursor through the bytes written to a console (cursor
// positioning, CR, LF, backspace, printable bytes), since a Linux terminal
// cannot be asked where its cursor is without reading a reply from it.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace quorvel::platform {

class CursorTracker {
public:
    void feed(const char* bytes, std::size_t count);
    CursorPosition position() const { return position_; }

private:
    void feed_byte(unsigned char byte);
    void end_sequence(unsigned char final_byte);

    enum class State { text, escape, sequence };
    State state_ = State::text;
    int params_[2] = {0, 0};
    int param_count_ = 0;
    CursorPosition position_;
};

} // namespace quorvel::platform
