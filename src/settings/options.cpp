// The options menu and its dialogues. The menu is drawn again on a cleared
// screen only after a screen of its own (the picker, the bulletin) or a
// change of colour mode, whose new attributes the whole screen must take.
#include "settings/options.h"

#include "core/format.h"
#include "datafile/store.h"
#include "notes/help_files.h"
#include "session/visit.h"
#include "settings/piece_picker.h"
#include "terminal/line_entry.h"
#include "terminal/markup.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/pause.h"
#include "terminal/screen.h"
#include "terminal/time_limits.h"
#include "terminal/visit_store.h"

namespace quorvel::settings {

using terminal::read_number;
using terminal::show_message;

namespace {

// Runs the options menu: each key leads to one dialogue, which shows the current setting, asks,
// changes visit.caller_record and then stores it through write_caller. The yes/no options are
// single bits of option_bits, read with option_set and changed with change_option. An answer that
// declines leaves a dialogue before the record is touched. The dialogues return nothing, so
// options_menu itself works out how the menu has to be drawn next.
const terminal::Menu k_options_menu = {"A  Adjust blink delay time",
                                       "B  Black & white / color",
                                       "C  Allow yourself to be challenged",
                                       "P  Piece selection",
                                       "S  Show captured pieces with board",
                                       "T  Display time remaining",
                                       "Q  Quit to main menu"};
// The options menu with "R  Read bulletin", while a bulletin exists.
const terminal::Menu k_options_menu_with_bulletin = terminal::before_quit(k_options_menu, "R  Read bulletin");

// The whole record is written, not one field, so whatever else was changed in memory, such as
// newly picked pieces, reaches the file too.
void write_caller() { visit_store().write(visit.caller_record.record_number, visit.caller_record); }

bool option_set(std::int16_t bit) { return (visit.caller_record.option_bits & bit) != 0; }

// Touches the one bit and keeps its neighbours: with bits 5 and bit 4, clearing gives 1 and
// setting leaves 5. The operators work in int, hence the cast back. Nothing is stored until
// write_caller.
void change_option(std::int16_t bit, bool set) {
    std::int16_t& bits = visit.caller_record.option_bits;
    bits = static_cast<std::int16_t>(set ? bits | bit : bits & ~bit);
}

// A Y/N question on an option: Y or N sets the bit to `set_on_yes` or its
// opposite and writes the record, whether the bit changed or not.
void ask_yes_no(std::int16_t bit, bool set_on_yes) {
    terminal::show_prompt("Y or N");
    char key = terminal::get_choice("YNQ\r\n");
    // Q and Enter are accepted as keys but leave the option and the file alone.
    if (key != 'Y' && key != 'N') return;
    // For set_challengeable, set_on_yes is false: Y gives true == false, which clears the refusal
    // bit, and N gives false == false, which sets it. For set_show_captured it is true, so Y sets
    // the bit.
    change_option(bit, (key == 'Y') == set_on_yes);
    write_caller();
}

} // namespace

void options_menu() {
    terminal::MenuShow mode = terminal::MenuShow::redraw_items;
    char key = 0;
    while (key != 'Q') {
        bool bulletin = notes::bulletin_status() != notes::Bulletin::none;
        key = terminal::menu_select(bulletin ? k_options_menu_with_bulletin : k_options_menu, mode);
        // Back to the usual redraw before the switch, so that a cleared screen asked for by one
        // choice does not carry over to the next round.
        mode = terminal::MenuShow::redraw_items;
        switch (key) {
        case 'A': set_blink_delay(); break;
        case 'B': {
            // The dialogue may end without a change, so the bit is compared before and after; the
            // full redraw is needed only when it differs.
            bool before = option_set(k_black_and_white);
            set_colour_mode();
            if (option_set(k_black_and_white) != before) mode = terminal::MenuShow::cleared_screen;
            break;
        }
        case 'C': set_challengeable(); break;
        case 'P':
            // The picker changes caller_record in memory only; no write follows here, so the
            // choice waits for the next write of the record.
            select_pieces();
            mode = terminal::MenuShow::cleared_screen;
            break;
        case 'S': set_show_captured(); break;
        case 'T':
            show_time_left();
            // show_time_left clears the two rows it wrote its text on, so the items can stay as
            // they are.
            mode = terminal::MenuShow::keep_items;
            break;
        case 'R':
            notes::show_file(notes::Shown::on_request, notes::k_bulletin_file);
            mode = terminal::MenuShow::cleared_screen;
            break;
        }
    }
}

void set_blink_delay() {
    show_message({"", "How long should each piece", "blink when displaying moves?", "", "Current setting is",
                  format("%d (in tenths of a second)", visit.caller_record.blink_delay)});
    terminal::calibrate_pause();
    long value = read_number(2, terminal::k_field_numeric | terminal::k_field_leading_zero);
    // Only a declined entry stops here; 0 is taken as a delay. Two digits allow up to 99, or 9.9
    // seconds, and a new player's 15 means 1.5 seconds.
    if (value < 0) return;
    visit.caller_record.blink_delay = static_cast<std::int16_t>(value);
    write_caller();
}

void set_colour_mode() {
    show_message({"", "Black and white or", "color display?", "", "Current setting is",
                  option_set(k_black_and_white) ? "Black and white" : "Color"});
    terminal::show_prompt("B or C");
    char key = terminal::get_choice("BCQ\r\n");
    if (key != 'B' && key != 'C') return;
    bool black_and_white = key == 'B';
    // Choosing the mode already in use ends here, without a write or a reset of the attributes.
    if (black_and_white == option_set(k_black_and_white)) return;
    change_option(k_black_and_white, black_and_white);
    write_caller();
    // Comes after the bit has changed, so the attributes start over under the new mode; bold is
    // set last because a reset before it would otherwise be the final word.
    terminal::reset_attributes();
    terminal::set_attribute(MK_BOLD);
}

void set_challengeable() {
    // The stored bit means refusal while the question asks about allowing, so a set bit reads as
    // "No" and the answer is passed on inverted.
    show_message({"", "Allow other players to", "challenge you?", "", "Current setting is",
                  option_set(k_refuses_challenges) ? "No" : "Yes"});
    ask_yes_no(k_refuses_challenges, false);
}

void set_show_captured() {
    show_message({"", "Display captured pieces", "with each board?", "", "Current setting is",
                  option_set(k_show_captured) ? "Yes" : "No"});
    ask_yes_no(k_show_captured, true);
}

void show_time_left() {
    terminal::box_bottom(terminal::k_menu_prompt_row, terminal::k_menu_box_width);
    terminal::set_text_colour();
    terminal::put_centred(18, format("You have %d minutes remaining", terminal::minutes_left()));
    // Holds the message until the caller responds; the clearing below would otherwise remove it at
    // once.
    terminal::wait_space_at(19);
    terminal::clear_line(18);
    terminal::clear_line(19);
}

} // namespace quorvel::settings
