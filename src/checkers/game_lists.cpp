// The games menu, the game table, finding a game by its position in the
// game list, and examining a game as an onlooker.
#include "checkers/game_lists.h"

#include <string>
#include <vector>

#include "checkers/board_display.h"
#include "checkers/replay.h"
#include "checkers/view.h"
#include "core/format.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/markup.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

namespace {

const terminal::Menu k_games_menu = {"Y  Scan your games", "A  Scan all games", "S  Select one of your games",
                                     "E  Examine a game", "Q  Quit to main menu"};

constexpr int k_table_width = 78;
// Centres the table on an 80-column line: (80 - 78) / 2 gives column 1.
constexpr int k_table_column = (80 - k_table_width) / 2;
constexpr int k_first_game_row = 7;

void no_games_box(GameScope scope) {
    game_message(scope == GameScope::own ? "You aren't playing in any games!" : "There are no active games");
}

// Side::none means that the caller holds neither colour in this game.
bool plays_in(const GameRecord& game) { return game::side_of(game, visit.door.user_number) != game::Side::none; }

void start_page() {
    start_table_page(k_table_width, format("%c%c %s%30s     %-30s %s %c%c", BoxChars::vertical, MK_GREEN, "Game",
                                           "Next turn", "Last turn", "Turn", MK_BLUE, BoxChars::vertical));
}

void show_row(int row, const GameRecord& game, const std::string& next, const std::string& last) {
    // " Done" is five characters wide, like "%5d", so the columns to its right stay in line for
    // finished games. The names below are padded and cut to 30 characters for the same reason.
    const std::string turn = game.result != 0 ? " Done" : format("%5d", game.move_count);
    goto_xy(row, k_table_column);
    put_text(format("%c%c%5d%30.30s vs. %-30.30s%s %c%c", BoxChars::vertical, MK_GREEN, game.game_number, next.c_str(),
                    last.c_str(), turn.c_str(), MK_BLUE, BoxChars::vertical));
}

// A page of the table, its players looked up together.
void show_page(const std::vector<GameRecord>& games) {
    std::vector<int> players;
    for (const GameRecord& game : games) {
        // Each game adds two numbers, the player to move first, so game i has its names at 2 * i
        // and 2 * i + 1: the third game on the page (i = 2) uses names 4 and 5. The order must
        // match the "Next turn" and "Last turn" headings.
        const bool red_next = game.to_move == game::k_red_to_move;
        players.push_back(red_next ? game.red_number : game.black_number);
        players.push_back(red_next ? game.black_number : game.red_number);
    }
    const std::vector<std::string> names = datafile::player_names(visit_store(), players, visit.caller_record);
    start_page();
    for (std::size_t i = 0; i < games.size(); ++i)
        show_row(k_first_game_row + static_cast<int>(i), games[i], names[2 * i], names[2 * i + 1]);
}

} // namespace

void game_message(const std::string& message) {
    show_message({"", message});
    wait_space();
}

bool caller_plays() { return plays_in(visit.current_game); }

bool callers_turn() { return game::to_move(visit.current_game, visit.door.user_number); }

void games_menu() {
    char key = 0;
    while (key != 'Q') {
        key = terminal::menu_select(k_games_menu, terminal::MenuShow::redraw_items);
        switch (key) {
        case 'Y': list_games(GameScope::own); break;
        case 'A': list_games(GameScope::all); break;
        case 'S': select_game(false); break;
        case 'E': examine_game(); break;
        }
    }
}

bool has_games(GameScope scope) {
    bool any = false;
    if (scope == GameScope::all) {
        // A zero head means an empty list. Games past their keep time still count here, so
        // list_games can pass this check and yet find nothing to show.
        any = visit_store().header().list_head[type_game] != 0;
    } else {
        // A slot can also hold a challenge, so a slot in use is not enough: holds_game must accept
        // it.
        for (std::uint16_t slot : visit.caller_record.slots) any = any || game::holds_game(slot);
    }
    if (!any) no_games_box(scope);
    return any;
}

void list_games(GameScope scope) {
    if (!has_games(scope)) return;
    // With a screen height of 24 a page takes 14 games, on rows 7 to 20, and the page break goes
    // on row 21.
    const int page_size = visit.door.screen_height - 10;
    // A page is drawn once the next game is found, or the list ends.
    std::vector<GameRecord> page;
    bool quit = false;
    for (const GameRecord& game : visit_store().list<GameRecord>(type_game)) {
        if (!datafile::game_is_kept(game, visit_store().header().keep_days) || (scope == GameScope::own && !plays_in(game)))
            continue;
        // Reached only when one more game qualifies. With 14 to a page, 14 games end in
        // last_page_end without a page break, while a 15th first draws the full page and then
        // starts the next.
        if (static_cast<int>(page.size()) == page_size) {
            show_page(page);
            page.clear();
            if (!page_break(k_first_game_row + page_size, k_table_width)) {
                quit = true;
                break;
            }
        }
        page.push_back(game);
    }
    // The page was emptied before the break, so going on from here would wrongly show the no-games
    // box.
    if (quit) {
        clear_screen();
        return;
    }
    // Empty only when no game passed the filter: after a page break the game that caused it is
    // added at once.
    if (page.empty()) {
        no_games_box(scope);
        return;
    }
    show_page(page);
    last_page_end(k_first_game_row + static_cast<int>(page.size()), k_table_width);
    clear_screen();
}

bool find_game(int number) {
    if (number <= 0) return false;
    int position = 0;
    for (const GameRecord& game : visit_store().list<GameRecord>(type_game)) {
        // Counts every game in the list, kept or not, so callers test game_is_kept themselves
        // afterwards.
        if (++position != number) continue;
        visit.current_game = game;
        load_view(visit.view, game.board);
        return true;
    }
    return false;
}

std::string ask_game_number(GameScope scope) {
    const bool own = scope == GameScope::own;
    for (;;) {
        show_message({"", "Which game would you", own ? "like to select?" : "like to examine?", "",
                      own ? "('?' for a list of your games)" : "('?' for a list of games)"});
        std::string typed;
        edit_line(typed, 5, k_field_numeric | k_field_query);
        if (typed != "?") return typed;
        // The loop then asks again, so "?" is never returned to the caller.
        list_games(scope);
    }
}

void examine_game() {
    if (!has_games(GameScope::all)) return;
    const std::string typed = ask_game_number(GameScope::all);
    // Must come before std::stoi, which throws on an empty string.
    if (typed.empty()) return;
    // find_game has to run first: it loads the current game that game_is_kept then tests.
    if (!find_game(std::stoi(typed)) || !datafile::game_is_kept(visit.current_game, visit_store().header().keep_days)) {
        game_message(format("Game %s is not currently active!", typed.c_str()));
        return;
    }
    show_board_and_result();
    for (;;) {
        clear_prompt_rows();
        set_text_colour();
        if (box_prompt(23, "(R)eplay  (Q)uit", "RQ") == 'Q') break;
        // Zero makes replay ask for the number of moves.
        replay(0);
    }
    clear_screen();
}

} // namespace quorvel::checkers
