// Entering one of the caller's own games: the opponent's last move replayed,
// a pending draw offer answered, and the game menu, rebuilt after every
// action; and at log-on, the offer of the games waiting for the caller.
#include <string>

#include "checkers/game_end.h"
#include "checkers/game_lists.h"
#include "checkers/house_games.h"
#include "checkers/replay.h"
#include "checkers/take_turn.h"
#include "checkers/view.h"
#include "core/format.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "notes/game_notes.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

namespace {

const terminal::Menu k_take_turn_menu = {"T  Take your turn(s) now", "Q  Quit to main menu"};

bool finished() { return visit.current_game.result != game::k_result_running; }

// The game menu until Q. Its line is rebuilt after every action: (M)ove
// goes once the move is made, and only (N)otes and (Q)uit stay once the
// game is over. The house player answers an action at once.
void game_menu() {
    for (;;) {
        house_turn(); // a game against the house player waits for the caller again
        std::string line = "(N)otes";
        std::string keys = "N";
        if (!finished() && callers_turn()) {
            line += "  (M)ove";
            keys += "M";
        }
        if (!finished() && visit.current_game.move_count > 1) {
            line += "  (R)eplay  (S)urrender  (D)raw";
            keys += "RSD";
        }
        line += "  (Q)uit ";
        keys += "Q";
        set_text_colour();
        put_centred(23, line);
        switch (get_choice(keys)) {
        case 'N': notes::notes_menu(); break;
        case 'M': take_turn(); break;
        case 'R': replay(0); break;
        case 'S': resign(); break;
        case 'D': offer_draw(); break;
        case 'Q': return;
        }
    }
}

// The game waits for the caller: it is his turn, or a draw offer of either
// player is pending.
bool waits_for_caller() {
    const std::int16_t draw = visit.current_game.draw_state;
    return callers_turn() || draw == game::k_red_offers_draw || draw == game::k_black_offers_draw;
}

} // namespace

void select_game(bool loaded) {
    if (!has_games(GameScope::own)) return;
    if (!loaded) {
        const std::string typed = ask_game_number(GameScope::own);
        if (typed.empty()) return;
        const int number = std::stoi(typed);
        if (!find_game(number) || !datafile::game_is_kept(visit.current_game, visit_store().header().keep_days) ||
            !caller_plays()) {
            game_message(format("You are not playing in game %s", typed.c_str()));
            return;
        }
        if (finished()) {
            game_message(format("Game %d is already complete", number));
            return;
        }
    }
    notes::deliver_messages();
    replay(1);
    if (finished()) {
        show_result();
        clear_screen();
        return;
    }
    if (answer_draw_offer()) {
        clear_screen();
        return;
    }
    notes::browse_notes(notes::k_reminder);
    game_menu();
    clear_screen();
}

void take_turns_now() {
    bool offered = false;
    for (std::uint16_t slot : visit.caller_record.slots) {
        if (!game::holds_game(slot)) continue;
        datafile::read_game(visit_store(), slot, visit.current_game);
        if (!waits_for_caller()) continue;
        if (!offered && terminal::menu_select(k_take_turn_menu, terminal::MenuShow::redraw_items) == 'Q') return;
        offered = true;
        load_view(visit.view, visit.current_game.board);
        select_game(true);
    }
}

} // namespace quorvel::checkers
