// Row 1 and the local status line. The status line is drawn only on a local
// terminal of at least 25 rows; the minutes warning on row 1 and the end of
// the visit when the minutes are used up happen whatever the console.
#include "terminal/status_line.h"

#include <cstring>
#include <string>

#include "core/format.h"
#include "platform/platform.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/terminal.h"
#include "terminal/time_limits.h"

namespace quorvel::terminal {

namespace {

constexpr const char* k_title = "Quorvel   Version " QUORVEL_VERSION;
constexpr int k_status_row = 25;
constexpr int k_warning_minutes = 5;
constexpr std::int64_t k_used_up_pause_ms = 5000;

// show_time_line ends in update_status_line, which calls back here in the last minutes. The busy
// flag makes that inner call return at once, which stops the recursion and keeps the one saved
// attribute slot from being overwritten.
void show_time_line_while_busy() {
    state().screen.status_busy = true;
    show_time_line();
    state().screen.status_busy = false;
}

[[noreturn]] void end_time_used_up() {
    reset_attributes();
    clear_screen();
    if (!(state().lent.caller->option_bits & k_black_and_white)) set_attribute(MK_BOLD);
    // The busy form is needed here too: a plain show_time_line would reach the check for 0 minutes
    // again and start this ending over.
    show_time_line_while_busy();
    box_top(7, 74);
    box_line(8, 74, "Your time has run out", true);
    box_bottom(9, 74);
    set_text_colour();
    platform::os().sleep_ms(k_used_up_pause_ms);
    end_visit_charged(0);
}

std::string status_text(int minutes) {
    const SerialPort& serial = state().serial;
    const PlayerRecord& caller = *state().lent.caller;
    // The length is bounded by the field's size, so a name that fills it without a terminating
    // zero is still read correctly.
    std::string name(caller.name, strnlen(caller.name, sizeof caller.name));
    std::string port = serial.port_number == 0 ? std::string("Local") : format("Com %d", serial.port_number);
    std::string record = format("%d-%d-%d", caller.games_won, caller.games_lost, caller.games_drawn);
    return format("  %-*s     %s     %4d Minutes      %10s  ", 30, name.c_str(), port.c_str(), minutes, record.c_str());
}

} // namespace

void update_status_line() {
    if (state().screen.status_busy) return;
    auto& os = platform::os();
    save_attributes();
    // The position is taken before anything is drawn. It counts from 0, hence the + 1 wherever it
    // goes into a cursor sequence.
    const platform::CursorPosition cursor = os.console_cursor();
    if (minutes_left() <= k_warning_minutes) {
        show_time_line_while_busy();
        // Row 1 went to the caller too: the caller's cursor goes back to
        // where the next answer will be echoed.
        goto_xy(cursor.row + 1, cursor.column + 1);
    }
    const bool drawn = os.console_rows() >= k_status_row;
    if (drawn) {
        // These bytes go to the local console alone and bypass the attribute flags;
        // restore_attributes at the end brings terminal and flags back into step.
        local_put_text("\x1b[0;7;45m");
        local_put_text("\x1b[25;2H");
    }
    int minutes = minutes_left();
    // The sysop may stay on with 0 minutes. For others this call does not return, so the saved
    // attributes are not restored.
    if (minutes == 0 && !is_sysop(*state().lent.door)) end_time_used_up();
    if (drawn) {
        local_put_text(status_text(minutes));
        local_put_text(format("%c[%d;%dH", 27, cursor.row + 1, cursor.column + 1));
    }
    restore_attributes();
}

void show_time_line() {
    ScreenState& screen = state().screen;
    // Above five minutes a row already drawn is left alone; at five or fewer the count is looked
    // at on each call.
    if (!(screen.time_line_drawn && minutes_left() > k_warning_minutes)) {
        set_attribute(MK_MAGENTA);
        int minutes = minutes_left();
        if (minutes > k_warning_minutes) {
            // A warning is wider than the bare title, so when minutes have been gained the row is
            // cleared before the title replaces it.
            if (screen.minutes_shown) clear_line(1);
            put_centred(1, k_title);
            screen.minutes_shown = false;
            // -1 says that the title, not a count, was the last thing shown.
            screen.last_minutes_shown = -1;
        } else if (!screen.time_line_drawn ||
                   (minutes != screen.last_minutes_shown && screen.last_minutes_shown != -1)) {
            screen.last_minutes_shown = static_cast<std::int16_t>(minutes);
            put_centred(1, format("  %s   %d Minute%s left  ", k_title, minutes, minutes == 1 ? "" : "s"));
            screen.minutes_shown = true;
        }
        screen.time_line_drawn = true;
    }
    // This runs even when row 1 needed no change, so the minutes are also checked on each call
    // that is not marked busy.
    update_status_line();
}

} // namespace quorvel::terminal
