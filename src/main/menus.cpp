// The menus and the selection prompt.
#include "main/menus.h"

#include <algorithm>
#include <string>

#include "checkers/game_lists.h"
#include "main/visit.h"
#include "notes/help_files.h"
#include "players/challenges.h"
#include "players/player_list.h"
#include "settings/options.h"
#include "settings/sysop.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/status_line.h"

namespace quorvel::door {

namespace {

// The menu with one more item just before its last one, "Q  Quit ...".
Menu before_quit(const Menu& menu, const char* item) {
    Menu longer = menu;
    longer.insert(longer.end() - 1, item);
    return longer;
}

} // namespace

const Menu k_main_menu = {"I  Instructions", "C  Challenges", "P  Players", "G  Games", "O  Options",
                          "Q  Quit to BBS"};
const Menu k_sysop_main_menu = before_quit(k_main_menu, "S  Sysop functions");
const Menu k_help_menu = {"I  Introduction",
                          "E  Entering information",
                          "C  How challenges work",
                          "P  Information on players",
                          "G  Information on games",
                          "N  Notes and messages",
                          "O  Description of player options",
                          "Q  Quit to main menu"};
const Menu k_sysop_help_menu = before_quit(k_help_menu, "S  Sysop information");
const Menu k_challenges_menu = {"Y  View your challenges", "A  View all challenges", "C  Challenge another player",
                                "R  Retract a challenge", "Q  Quit to main menu"};
const Menu k_games_menu = {"Y  Scan your games", "A  Scan all games", "S  Select one of your games",
                           "E  Examine a game", "Q  Quit to main menu"};
const Menu k_players_menu = {"Y  View your statistics", "A  View all players", "Q  Quit to main menu"};
const Menu k_sysop_menu = {"C  Comm set-up",
                           "D  Delete a player",
                           "G  Days to save completed games",
                           "S  Set maximum number of games",
                           "I  Idle time setting",
                           "T  Daily time setting",
                           "Q  Quit to main menu"};
const Menu k_colour_menu = {"B  I'll play black (first move)", "R  I'll play red", "C  Toss a coin determine black",
                            "Q  Quit to main menu"};
const Menu k_take_turn_menu = {"T  Take your turn(s) now", "Q  Quit to main menu"};
const Menu k_options_menu = {"A  Adjust blink delay time",
                             "B  Black & white / color",
                             "C  Allow yourself to be challenged",
                             "P  Piece selection",
                             "S  Show captured pieces with board",
                             "T  Display time remaining",
                             "Q  Quit to main menu"};
const Menu k_options_menu_with_bulletin = before_quit(k_options_menu, "R  Read bulletin");

char menu_select(const Menu& menu, int mode) {
    using namespace terminal;
    if (mode == k_cleared_screen) clear_screen();
    show_time_line();
    draw_menu_frame("");
    show_caller_name();
    std::string allowed;
    for (const char* item : menu) allowed += item[0];
    if (mode != k_keep_items) show_box_items(menu.data(), std::min(static_cast<int>(menu.size()), k_box_rows));
    show_prompt("Your Selection ?");
    char key = get_choice(allowed);
    if (visit.menu_path.size() < k_menu_path_limit) visit.menu_path += key;
    return key;
}

void main_menu() {
    const Menu& menu = visit.door.security_level == k_sysop_level ? k_sysop_main_menu : k_main_menu;
    char key = 0;
    while (key != 'Q') {
        key = menu_select(menu, k_redraw_items);
        switch (key) {
        case 'I': notes::help_menu(); break;
        case 'C': players::challenges_menu(); break;
        case 'P': players::players_menu(); break;
        case 'G': checkers::games_menu(); break;
        case 'O': settings::options_menu(); break;
        case 'S': settings::sysop_menu(); break;
        case 'Q': terminal::clear_screen(); break;
        }
    }
}

} // namespace quorvel::door
