// The fake platform.
#include "support/fake_platform.h"

#include <algorithm>

namespace quorvel::testing {

// Each byte becomes an event of its own behind what is already scripted, so the order of the calls
// is the order of play.
void FakePlatform::type_on_line(const std::string& keys) {
    for (char key : keys) script_.push_back({Event::line_key, key, 0});
}

void FakePlatform::type_locally(const std::string& keys) {
    for (char key : keys) script_.push_back({Event::console_key, key, 0});
}

void FakePlatform::pause(std::int64_t ms) { script_.push_back({Event::pause, 0, ms}); }
void FakePlatform::hang_up() { script_.push_back({Event::hang_up, 0, 0}); }
void FakePlatform::hang_up_console() { script_.push_back({Event::console_gone, 0, 0}); }
void FakePlatform::send_termination() { script_.push_back({Event::terminate, 0, 0}); }

void FakePlatform::console_write(const char* bytes, std::size_t count) {
    // Silenced output is neither recorded nor fed to the cursor, which stays where it was.
    if (silenced) return;
    cursor_.feed(bytes, count);
    console_output.append(bytes, count);
}

// Stops at the first key or pause, so a hang-up scripted after keys takes effect only once
// wait_for_input has played them.
void FakePlatform::play_state_events() {
    while (!script_.empty()) {
        Event& next = script_.front();
        if (next.kind == Event::hang_up)
            carrier = false;
        else if (next.kind == Event::console_gone)
            console_gone_ = true;
        else if (next.kind == Event::terminate)
            terminated_ = true;
        else
            return;
        script_.pop_front();
    }
}

int FakePlatform::console_poll_key() {
    play_state_events();
    if (silenced || typed_locally_.empty()) return 0;
    char key = typed_locally_.front();
    typed_locally_.pop_front();
    // The cast keeps bytes above 127 positive: 0xE1 gives 225, not -31. 0 means no key.
    return static_cast<unsigned char>(key);
}

void FakePlatform::console_begin_visit() {
    console_raw = true;
    // Stays true after console_end_visit, so a test can still see that the visit had begun.
    console_was_raw = true;
}

void FakePlatform::console_end_visit() { console_raw = false; }

bool FakePlatform::console_hung_up() {
    play_state_events();
    return console_gone_;
}

int FakePlatform::console_rows() { return silenced ? 0 : rows; }

void FakePlatform::console_silence() { silenced = true; }

platform::CursorPosition FakePlatform::console_cursor() { return cursor_.position(); }

platform::LineStatus FakePlatform::line_open(const platform::LineChoice& choice, platform::ReceiveHandler handler) {
    // A preset failure is returned before anything is changed, so no handler is kept.
    if (line_status != platform::LineStatus::open) return line_status;
    opened_line = choice;
    line_is_open = true;
    handler_ = handler;
    // A new key reader, so half an escape sequence from an earlier opening does not swallow the
    // next keys.
    line_keys_ = {};
    return line_status;
}

void FakePlatform::line_close() {
    line_is_open = false;
    handler_ = nullptr;
}

bool FakePlatform::line_write(const char* bytes, std::size_t count) {
    if (!line_is_open) return false;
    // Bytes are recorded even after the carrier has dropped; only the result tells the program of
    // it.
    line_output.append(bytes, count);
    return carrier;
}

bool FakePlatform::line_carrier() {
    play_state_events();
    return line_is_open && carrier;
}

std::int64_t FakePlatform::wall_time() { return wall; }

std::int64_t FakePlatform::monotonic_ms() { return mono_ms; }

void FakePlatform::advance(std::int64_t ms) {
    mono_ms += ms;
    sub_second_ms_ += ms;
    // Whole seconds go to the wall clock and the rest is carried: two steps of 600 ms add 0 and
    // then 1 second, leaving 200 ms.
    wall += sub_second_ms_ / 1000;
    sub_second_ms_ %= 1000;
}

void FakePlatform::sleep_ms(std::int64_t ms) {
    advance(ms);
    if (on_sleep) on_sleep();
}

// Plays at most one key or one piece of a pause per call. With an empty script time still moves,
// by at least 1 ms, so a program that polls with a timeout of 0 reaches its deadlines.
void FakePlatform::wait_for_input(std::int64_t timeout_ms) {
    play_state_events();
    if (script_.empty()) {
        advance(timeout_ms > 0 ? timeout_ms : 1);
        return;
    }
    Event& next = script_.front();
    switch (next.kind) {
    case Event::pause: {
        // A pause of 500 ms under a timeout of 200 takes three waits: 200, 200 and 100.
        std::int64_t step = std::min(next.ms, timeout_ms > 0 ? timeout_ms : 1);
        advance(step);
        next.ms -= step;
        if (next.ms <= 0) script_.pop_front();
        return;
    }
    case Event::line_key:
        if (handler_) {
            // Copied before the pop, which ends the life of `next`. The event is gone before the
            // handler runs, so it is not played twice. A feed that returns 0 has no key to hand on
            // yet.
            char byte = next.key;
            script_.pop_front();
            if (int key = line_keys_.feed(static_cast<unsigned char>(byte), mono_ms))
                handler_(static_cast<std::uint8_t>(key));
        } else {
            script_.pop_front(); // nobody listens on a line that is not open
        }
        return;
    case Event::console_key: // typed now: the next poll of the keyboard takes it
        typed_locally_.push_back(next.key);
        script_.pop_front();
        return;
    // The other kinds were taken off by play_state_events above, so they do not get here.
    default:
        return;
    }
}

bool FakePlatform::termination_requested() {
    play_state_events();
    return terminated_;
}

void FakePlatform::exit_process(int code) {
    exit_code = code;
    // Throwing keeps the promise not to return and unwinds the program's stack back to the test.
    throw ProcessExit {code};
}

} // namespace quorvel::testing
