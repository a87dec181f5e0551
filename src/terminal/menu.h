// One-key menus and the selection prompt. Each item's first character is its
// key; the menu path records the keys chosen during the visit for the error
// log. Each menu's items live with the dialogue that owns it.
#pragma once

#include <vector>

namespace quorvel::terminal {

using Menu = std::vector<const char*>;

// The menu with one more item just before its last one, "Q  Quit ...".
Menu before_quit(const Menu& menu, const char* item);

// Display modes of menu_select.
constexpr int k_redraw_items = 0;   // the items over the current screen
constexpr int k_cleared_screen = 1; // the menu on a cleared screen
constexpr int k_keep_items = 2;     // the box rows as they are

// Shows the menu and returns the key chosen (upper case).
char menu_select(const Menu& menu, int mode);

} // namespace quorvel::terminal
