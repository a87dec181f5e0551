// One-key menus: the selection prompt, every menu's items, and the main
// menu. Each item's first character is its key; the menu path records the
// keys chosen during the visit for the error log.
#pragma once

#include <vector>

namespace quorvel::door {

using Menu = std::vector<const char*>;

extern const Menu k_main_menu;
extern const Menu k_sysop_main_menu;
extern const Menu k_help_menu;
extern const Menu k_sysop_help_menu;
extern const Menu k_challenges_menu;
extern const Menu k_games_menu;
extern const Menu k_players_menu;
extern const Menu k_sysop_menu;
extern const Menu k_colour_menu;
extern const Menu k_take_turn_menu;
// The options menu with and without "R  Read bulletin".
extern const Menu k_options_menu;
extern const Menu k_options_menu_with_bulletin;

// Display modes of menu_select.
constexpr int k_redraw_items = 0;  // the items over the current screen
constexpr int k_cleared_screen = 1; // the menu on a cleared screen
constexpr int k_keep_items = 2;     // the box rows as they are

// Shows the menu and returns the key chosen (upper case).
char menu_select(const Menu& menu, int mode);

// The main menu, until the caller quits to the board.
void main_menu();

} // namespace quorvel::door
