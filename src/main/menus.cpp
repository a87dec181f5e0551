// The main menu: the caller's and the sysop's items, and where each leads.
#include "main/menus.h"

#include "checkers/game_lists.h"
#include "notes/help_files.h"
#include "players/challenges.h"
#include "players/player_list.h"
#include "session/visit.h"
#include "settings/options.h"
#include "settings/sysop.h"
#include "terminal/menu.h"
#include "terminal/output.h"

namespace quorvel::door {

namespace {

using terminal::Menu;

// The letter that opens each item is the key main_menu switches on, so a new item needs its case
// there.
const Menu k_main_menu = {"I  Instructions", "C  Challenges", "P  Players", "G  Games", "O  Options",
                          "Q  Quit to BBS"};
// Built from k_main_menu, so it must stay defined after it: objects in one file are initialised in
// order of definition.
const Menu k_sysop_main_menu = terminal::before_quit(k_main_menu, "S  Sysop functions");

} // namespace

void main_menu() {
    const Menu& menu = is_sysop(visit.door) ? k_sysop_main_menu : k_main_menu;
    char key = 0;
    // The 0 in key lets the menu show at least once; after a submenu returns, it is shown again
    // until Q.
    while (key != 'Q') {
        key = terminal::menu_select(menu, terminal::MenuShow::redraw_items);
        switch (key) {
        case 'I': notes::help_menu(); break;
        case 'C': players::challenges_menu(); break;
        case 'P': players::players_menu(); break;
        case 'G': checkers::games_menu(); break;
        case 'O': settings::options_menu(); break;
        case 'S': settings::sysop_menu(); break;
        // This break leaves only the switch; the loop's condition then ends main_menu, and run
        // goes on to the visit's closing steps.
        case 'Q': terminal::clear_screen(); break;
        }
    }
}

} // namespace quorvel::door
