// The output path: every byte goes to the caller's line (while a line is in
// use), then to the local console.
#include "terminal/output.h"

#include "core/format.h"
#include "platform/platform.h"
#include "terminal/markup.h"
#include "terminal/terminal.h"

namespace quorvel::terminal {

namespace {

constexpr const char* k_reset_sequence = "\x1b[0;37;40m";

std::uint16_t& flags() { return state().attributes.flags; }

bool colour_mode() { return (state().lent.caller->option_bits & k_black_and_white) == 0; }

// Flags follow the order of the codes: MK_RED gives 0x004, MK_GREEN 0x008 and MK_WHITE, six places
// on, 0x100. Only codes 16 to 22 fit.
unsigned foreground_flag(char code) { return 0x004u << (code - MK_RED); }

// Turns one markup code into its sequence, when the attribute is not
// already in force.
void apply_markup(char code) {
    switch (code) {
    case MK_BG_BLACK:
        if (flags() & k_attr_bg_white) {
            flags() &= static_cast<std::uint16_t>(~k_attr_bg_white);
            put_raw("\x1b[40m");
        }
        return;
    case MK_BG_WHITE:
        if (!(flags() & k_attr_bg_white)) {
            flags() |= k_attr_bg_white;
            put_raw("\x1b[47m");
        }
        return;
    case MK_BOLD:
        if (!(flags() & k_attr_bold)) {
            flags() |= k_attr_bold;
            put_raw("\x1b[1m");
        }
        return;
    case MK_BLINK:
        if (!(flags() & k_attr_blink)) {
            flags() |= k_attr_blink;
            put_raw("\x1b[5m");
        }
        return;
    case MK_RESET: {
        bool was_blinking = flags() & k_attr_blink;
        reset_attributes();
        // The reset sequence ends blinking on the terminal as well, so blink is sent again; the
        // flags are 0 by now, so the repeat check lets it through.
        if (was_blinking) apply_markup(MK_BLINK);
        return;
    }
    default: // the seven colours
        if (!colour_mode() || (flags() & foreground_flag(code))) return;
        // Clearing the whole foreground mask first keeps at most one colour flag set.
        flags() = static_cast<std::uint16_t>((flags() & ~k_attr_foreground) | foreground_flag(code));
        char sequence[] = "\x1b[3?m";
        // MK_CYAN is 21, so index 5 picks '6' and the sequence becomes ESC[36m.
        sequence[3] = "1234567"[code - MK_RED];
        put_raw(sequence);
        return;
    }
}

// Re-applies the attributes of `flags`, blink only when asked.
void reapply(unsigned flags, bool with_blink) {
    // Each attribute passes through apply_markup, which skips what is already in force, so callers
    // zero the live flags first.
    if (with_blink && (flags & k_attr_blink)) apply_markup(MK_BLINK);
    if (flags & k_attr_bold) apply_markup(MK_BOLD);
    for (char code = MK_RED; code <= MK_WHITE; ++code)
        if (flags & foreground_flag(code)) apply_markup(code);
    if (flags & k_attr_bg_white) apply_markup(MK_BG_WHITE);
}

} // namespace

void put_char(char byte) {
    if (state().serial.port_number != 0) platform::os().line_write(&byte, 1);
    local_put_char(byte);
}

void local_put_char(char byte) { platform::os().console_write(&byte, 1); }

void local_put_text(std::string_view text) { platform::os().console_write(text.data(), text.size()); }

void put_raw(std::string_view text) {
    for (char byte : text) put_char(byte);
}

void put_text(std::string_view text) {
    for (char byte : text) {
        if (is_markup(static_cast<unsigned char>(byte)))
            apply_markup(byte);
        else
            put_char(byte);
    }
}

std::string markup_string(char code) {
    return is_markup(static_cast<unsigned char>(code)) ? std::string(1, code) : std::string();
}

void set_attribute(char code) { put_text(markup_string(code)); }

void reset_attributes() {
    put_text(k_reset_sequence);
    // The sequence selects white on black but no colour flag is recorded, so a later MK_WHITE is
    // still sent in colour mode.
    flags() = 0;
}

void blink_off() {
    // The old flags are copied before the full reset, which ends bold, colour and background along
    // with blink; reapply then brings those three back.
    unsigned old = flags();
    if (!(old & k_attr_blink)) return;
    put_raw(k_reset_sequence);
    flags() = 0;
    reapply(old, false);
}

// There is one saved slot: a second save before the restore replaces the first.
void save_attributes() { state().attributes.saved = flags(); }

void restore_attributes() {
    reset_attributes();
    reapply(state().attributes.saved, true);
}

void set_text_colour() { set_attribute(MK_GREEN); }

void set_side_colour(unsigned value) { set_attribute((value & 0x40) ? MK_CYAN : MK_RED); }

void goto_xy(int row, int column) {
    if (state().lent.door->ansi == 0) return;
    // Rows and columns count from 1: (5, 21) gives ESC[5;21H. ESC is byte 27, just past the markup
    // range, so put_text sends it as text.
    put_text(format("%c[%d;%dH", 27, row, column));
}

void clear_screen() {
    put_text("\x1b[H\x1b[2J");
    // The drawn flags must fall with the screen, or the frame, row 1 and the caller's name would
    // not be drawn again.
    state().screen.menu_frame_drawn = false;
    state().screen.time_line_drawn = false;
    state().screen.caller_name_drawn = false;
}

void clear_line(int row) {
    goto_xy(row, 1);
    put_text("\x1b[K");
}

void clear_prompt_rows() {
    clear_line(23);
    clear_line(24);
}

int visible_length(std::string_view text) {
    // Escape sequences are not recognised, so their bytes count as columns. MK_GREEN followed by
    // "Hi" gives 2.
    int length = 0;
    for (char byte : text)
        if (!is_markup(static_cast<unsigned char>(byte))) ++length;
    return length;
}

} // namespace quorvel::terminal
