// The selection prompt over a menu's items.
#include "terminal/menu.h"

#include <algorithm>
#include <string>

#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/status_line.h"
#include "terminal/terminal.h"

namespace quorvel::terminal {

// The menu must hold at least one item, since the place before the end is taken unchecked. Only
// the pointer is stored, so the item's text must outlive the menu returned.
Menu before_quit(const Menu& menu, const char* item) {
    Menu longer = menu;
    longer.insert(longer.end() - 1, item);
    return longer;
}

char menu_select(const Menu& menu, MenuShow show) {
    if (show == MenuShow::cleared_screen) clear_screen();
    show_time_line();
    draw_menu_frame("");
    show_caller_name();
    std::string allowed;
    // Keys come from every item, although the box shows at most k_box_rows of them.
    for (const char* item : menu) allowed += item[0];
    if (show != MenuShow::keep_items) show_box_items(menu.data(), std::min(static_cast<int>(menu.size()), k_box_rows));
    show_prompt("Your Selection ?");
    char key = get_choice(allowed);
    std::string& path = *state().lent.menu_path;
    // A full path drops further keys; the choice itself still counts.
    if (path.size() < k_menu_path_limit) path += key;
    return key;
}

} // namespace quorvel::terminal
