// The sysop menu and the header settings.
#include "settings/sysop.h"

#include "core/format.h"
#include "core/records.h"
#include "datafile/activity_log.h"
#include "datafile/store.h"
#include "session/visit.h"
#include "settings/delete_player.h"
#include "terminal/line_entry.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/terminal.h"
#include "terminal/time_limits.h"
#include "terminal/visit_store.h"

namespace quorvel::settings {

using terminal::read_number;
using terminal::show_message;
using terminal::k_field_numeric;

namespace {

// Lets the sysop change the settings in the data file's header. Each setter works on a reference
// to the store's own header, so an assignment counts in memory at once, and write_header then puts
// it in the file and logs the change. Every check on an entry therefore comes before the first
// assignment. Deleting a player shares only the menu loop, not this path.
const terminal::Menu k_sysop_menu = {"C  Comm set-up",
                                     "D  Delete a player",
                                     "G  Days to save completed games",
                                     "S  Set maximum number of games",
                                     "I  Idle time setting",
                                     "T  Daily time setting",
                                     "Q  Quit to main menu"};

// Called after the header fields are set, since it stores the header as it stands in memory; the
// log entry follows the write.
void write_header() {
    visit_store().write(0, visit_store().header());
    datafile::log_settings_changed(visit_store());
}

// A header number of up to `digits` digits, no leading zero; -1 when the
// entry was empty.
long read_setting(int digits) { return read_number(digits, k_field_numeric); }

// The base is shown in hexadecimal, so 1016 reads 0x3f8, while 0 gets a line without the prefix.
// The values are passed in rather than read from the header, because set_comm_port also shows a
// base it has not stored yet.
void show_port(unsigned base, int irq, const char* question) {
    show_message({"", "",
                  base == 0 ? std::string("Current base address is 0") : format("Current base address is 0x%x", base),
                  "", format("Current interrupt is %d", irq), "", "", question});
}

} // namespace

void sysop_menu() {
    char key = 0;
    while (key != 'Q') {
        key = terminal::menu_select(k_sysop_menu, terminal::MenuShow::redraw_items);
        switch (key) {
        case 'C': set_comm_port(); break;
        case 'D': delete_player(); break;
        case 'G': set_keep_days(); break;
        case 'S': set_max_games(); break;
        case 'I': set_idle_minutes(); break;
        case 'T': set_daily_minutes(); break;
        }
    }
}

void set_daily_minutes() {
    HeaderRecord& header = visit_store().header();
    show_message({"", "How much time should", "each player be allowed", "each day?", "", "Current setting is",
                  format("%d minutes.", header.daily_minutes)});
    long value = read_setting(3);
    // Stops on 0 as well as on the -1 of a declined entry; three digits bound the limit at 999
    // minutes.
    if (value <= 0) return;
    header.daily_minutes = static_cast<std::int16_t>(value);
    // The new minutes also concern the visit under way: the time line no longer counts as drawn,
    // and the visit's limit is computed again once the header holds the new value.
    terminal::state().screen.time_line_drawn = false;
    terminal::compute_visit_limit();
    write_header();
}

void set_idle_minutes() {
    HeaderRecord& header = visit_store().header();
    show_message({"", "How long should a player", "be allowed to be idle", "before being logged off?", "",
                  "Current setting is", format("%d minutes.", header.idle_minutes)});
    long value = read_setting(2);
    // A 0 must not get through: get_key would then have a limit of 0 milliseconds and end the
    // visit as soon as any idle time was measured. With 4 minutes, it starts the bell after 3 and
    // ends the visit after 4. It reads the header on each call, so the new limit holds from the
    // next key wait.
    if (value <= 0) return;
    header.idle_minutes = static_cast<std::int16_t>(value);
    write_header();
}

void set_max_games() {
    HeaderRecord& header = visit_store().header();
    show_message({"", "How many games are", "allowed to each player?", "",
                  format("Maximum is %d games", k_slot_count), "", "Current setting is",
                  format("%d games.", header.max_games)});
    long value = read_setting(2);
    // Unlike the daily, idle and keep settings, this test lets 0 pass; only a declined entry stops
    // here.
    if (value < 0) return;
    // No more than a player record has slots for.
    header.max_games = static_cast<std::int16_t>(value > k_slot_count ? k_slot_count : value);
    write_header();
}

void set_keep_days() {
    HeaderRecord& header = visit_store().header();
    show_message({"", "How many days should completed", "games remain in the file?", "", "Current setting is",
                  format("%d days.", header.keep_days)});
    long value = read_setting(2);
    if (value <= 0) return;
    header.keep_days = static_cast<std::int16_t>(value);
    write_header();
}

void set_comm_port() {
    HeaderRecord& header = visit_store().header();
    show_port(header.comm_base, header.comm_irq, "Enter the new base address");
    // Up to three hexadecimal digits, so the largest base is fff, or 4095, which fits the 16-bit
    // field. Typing 3f8 gives 1016.
    long base = read_number(3, k_field_numeric | terminal::k_field_leading_zero | terminal::k_field_hex);
    if (base < 0) return;
    long irq = 0;
    // A base of 0 skips the second question and stores interrupt 0 with it.
    if (base != 0) {
        show_port(static_cast<unsigned>(base), header.comm_irq, "Enter the new interrupt number");
        irq = read_number(1, k_field_numeric | terminal::k_field_leading_zero);
        // The header is still untouched, so declining here drops the new base as well; base and
        // interrupt change together or not at all.
        if (irq < 0) return;
    }
    header.comm_base = static_cast<std::uint16_t>(base);
    header.comm_irq = static_cast<std::int16_t>(irq);
    write_header();
}

} // namespace quorvel::settings
