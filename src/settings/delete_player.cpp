// Deleting a player: the dialogue, which finds the player and has the game
// floor remove him.
#include "settings/delete_player.h"

#include <string>

#include "datafile/store.h"
#include "game/player_removal.h"
#include "house/house_player.h"
#include "players/player_list.h"
#include "players/player_records.h"
#include "players/player_search.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/screen.h"
#include "terminal/visit_store.h"

namespace quorvel::settings {

namespace {

constexpr int k_name_entry_length = 30;

using terminal::show_message;

// The name typed after the question; "?" alone lists every player and asks
// again. Empty when the sysop typed none.
std::string ask_name() {
    std::string entry;
    for (;;) {
        show_message({"", "Which player would you", "like to delete?", "", "('?' for a list of players)"});
        entry.clear();
        terminal::edit_line(entry, k_name_entry_length, terminal::k_field_text);
        if (entry != "?") return entry;
        players::list_players(players::PlayerList::all);
    }
}

} // namespace

void delete_player() {
    const std::string name = ask_name();
    if (name.empty()) return;
    visit.show_slot_counts = true;
    PlayerRecord player;
    const int found = players::find_player(0, name, player, "Delete (Y/N/Q)", 1);
    if (found == 1 && player.user_number == visit.door.user_number) {
        show_message({"", "You can't delete yourself!"});
        terminal::wait_space();
    } else if (found == 1 && house::is_house(player)) {
        show_message({"", "The house player leaves the", "board only by the command", "\"quorvel house remove\""});
        terminal::wait_space();
    } else if (found == 1) {
        // The sysop's record may be one the removal writes: what he changed
        // in memory only (his pieces) goes to the file first, and his record
        // is read back after.
        datafile::Store::Action whole(visit_store());
        visit_store().write(visit.caller_record.record_number, visit.caller_record);
        game::remove_player(visit_store(), player);
        players::reload_caller_record();
    } else if (found == 0) {
        show_message({"", "Sorry there is no", name, "playing Quorvel!"});
        terminal::wait_space();
    }
    visit.show_slot_counts = false;
}

} // namespace quorvel::settings
