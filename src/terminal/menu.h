// One-key menus and the selection prompt. Each item's first character is its
// key; the menu path records the keys chosen during the visit for the error
// log. Each menu's items live with the dialogue that owns it.
#pragma once

#include <vector>

namespace quorvel::terminal {

using Menu = std::vector<const char*>;

// The menu with one more item just before its last one, "Q  Quit ...".
Menu before_quit(const Menu& menu, const char* item);

// How menu_select shows the menu: its items over the current screen, the
// menu on a cleared screen, or the box rows as they are.
enum class MenuShow { redraw_items, cleared_screen, keep_items };

// Shows the menu and returns the key chosen (upper case).
char menu_select(const Menu& menu, MenuShow show);

} // namespace quorvel::terminal
