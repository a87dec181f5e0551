// Cursor tracking for the local console.
#include "platform/cursor.h"

#include <algorithm>

namespace quorvel::platform {

namespace {
// Positions are kept from 0, so rows run to 24 and columns to 79.
constexpr int k_rows = 25;
constexpr int k_columns = 80;
} // namespace

void CursorTracker::feed(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) feed_byte(static_cast<unsigned char>(bytes[i]));
}

void CursorTracker::feed_byte(unsigned char byte) {
    // The state lasts between calls, so a sequence split over two writes is still followed.
    switch (state_) {
    case State::escape:
        if (byte == '[') {
            state_ = State::sequence;
            params_[0] = params_[1] = 0;
            param_count_ = 0;
        } else {
            state_ = State::text;
        }
        return;
    case State::sequence:
        if (byte >= '0' && byte <= '9') {
            // param_count_ is the index of the number being read; the check keeps a third and
            // later number out of the array of two.
            if (param_count_ < 2) params_[param_count_] = params_[param_count_] * 10 + (byte - '0');
        } else if (byte == ';') {
            ++param_count_;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            end_sequence(byte);
            state_ = State::text;
        }
        return;
    case State::text:
        break;
    }
    switch (byte) {
    case 27: state_ = State::escape; break;
    case '\r': position_.column = 0; break;
    case '\n': position_.row = std::min(position_.row + 1, k_rows - 1); break;
    case '\b': position_.column = std::max(position_.column - 1, 0); break;
    default:
        // The column stops at 79 and does not wrap. Each byte from 32 up counts as one column,
        // which suits one-byte characters but not UTF-8.
        if (byte >= 32 && position_.column < k_columns - 1) ++position_.column;
        break;
    }
}

void CursorTracker::end_sequence(unsigned char final_byte) {
    if (final_byte == 'H' || final_byte == 'f') {
        // The sequence counts from 1 and a missing number reads as 0: ESC[10;5H gives row 9,
        // column 4, and ESC[H gives 0, 0. Too large a number stops at the edge.
        position_.row = std::clamp(params_[0] > 0 ? params_[0] - 1 : 0, 0, k_rows - 1);
        position_.column = std::clamp(params_[1] > 0 ? params_[1] - 1 : 0, 0, k_columns - 1);
    }
}

} // namespace quorvel::platform
