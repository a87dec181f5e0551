// The player table and the stay-listed question.
#include "players/player_list.h"

#include "core/format.h"
#include "datafile/activity_log.h"
#include "datafile/store.h"
#include "house/house_player.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/markup.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

namespace {

// Shows the player table, as the caller's own row or as a paged walk over the player records, and
// asks a new player whether he wants to stay on it. The walk leaves out players whom
// player_is_listed hides from this caller, but not the caller himself. Refusing challenges and
// holding slots decide both who is hidden and who is asked the question.
const terminal::Menu k_players_menu = {"Y  View your statistics", "A  View all players", "Q  Quit to main menu"};

constexpr int k_table_width = 66;
// (80 - 66) / 2 puts the table at column 7.
constexpr int k_table_column = (80 - k_table_width) / 2;

using terminal::BoxChars;

bool holds_any_slot(const PlayerRecord& player) {
    for (auto slot : player.slots)
        if (slot != 0) return true;
    return false;
}

void start_page() {
    terminal::start_table_page(k_table_width,
                               format("%c  %cName                              Won  Lost  Tied    Last on  %c%c",
                                      BoxChars::vertical, MK_GREEN, MK_BLUE, BoxChars::vertical));
}

void show_row(int row, const PlayerRecord& player) {
    using namespace terminal;
    Date last_on = unpack_date(player.last_on);
    goto_xy(row, k_table_column);
    // The name is padded or cut to 30 characters, so with numbers of up to 5 digits and a
    // two-digit year the line has 66 characters without the colour codes, as k_table_width says.
    put_text(format("%c%c  %-30.30s  %5d %5d %5d   %02d/%02d/%02d  %c%c", BoxChars::vertical, MK_GREEN,
                    house::listed_name(player).c_str(),
                    player.games_won, player.games_lost, player.games_drawn, last_on.month, last_on.day, last_on.year,
                    MK_BLUE, BoxChars::vertical));
}

} // namespace

void players_menu() {
    char key = 0;
    while (key != 'Q') {
        key = terminal::menu_select(k_players_menu, terminal::MenuShow::redraw_items);
        if (key == 'Y') list_players(PlayerList::own_row);
        if (key == 'A') list_players(PlayerList::all);
    }
}

void list_players(PlayerList which) {
    using namespace terminal;
    if (which == PlayerList::own_row) {
        // The caller's own record is at hand: no walk.
        start_page();
        show_row(7, visit.caller_record);
        // Row 8 is the one below the single row at 7.
        last_page_end(8, k_table_width);
        clear_screen();
        return;
    }
    // The rows run from 7 to screen_height - 4, so a screen of 25 lines holds 15 of them, on 7 to
    // 21.
    const int page_size = visit.door.screen_height - 10;
    int counter = 0;
    bool page_started = false;
    bool quit = false;
    for (const PlayerRecord& player : visit_store().list<PlayerRecord>(type_player)) {
        // The page check comes for every record, shown or not.
        if (counter == page_size) {
            if (!page_break(counter + 7, k_table_width)) {
                quit = true;
                break;
            }
            counter = 0;
            page_started = false;
        }
        // The caller sees his own row even when he refuses challenges and holds no slot.
        if (player.user_number == visit.door.user_number || player_is_listed(player)) {
            if (!page_started) start_page();
            page_started = true;
            show_row(counter + 7, player);
            ++counter;
        }
    }
    if (!quit) {
        // A page break before records that are all hidden leaves a page
        // without rows: it still gets a table of its own to close.
        if (!page_started) start_page();
        last_page_end(counter + 7, k_table_width);
    }
    clear_screen();
}

bool player_is_listed(const PlayerRecord& player) {
    if (is_sysop(visit.door)) return true;
    if (!(player.option_bits & k_refuses_challenges)) return true;
    // One who refuses challenges stays visible while a slot is in use, and drops out of other
    // players' lists when the last one becomes 0.
    return holds_any_slot(player);
}

void offer_to_stay_listed() {
    using namespace terminal;
    if (!visit.new_player) return;
    // Asked only of a new player whom others could challenge and whose slots are all 0. A player
    // with a slot in use is not offered removal, as a challenge there would go on naming him by
    // number.
    if (!holds_any_slot(visit.caller_record) && !(visit.caller_record.option_bits & k_refuses_challenges)) {
        show_message({"Would you like to remain", "on the player list so", "that other players may", "challenge you?"});
        show_prompt("Y/N");
        if (get_choice("YN") == 'N') {
            // The record number comes from visit.caller_record, so the record is freed before the
            // reload.
            visit_store().free(visit.caller_record.record_number);
            visit_store().log("player removed from the player list at his own wish");
            players::reload_caller_record();
        }
    }
    clear_screen();
}

} // namespace quorvel::players
