// Wins, resignations and agreed draws as the caller sees them: the result
// line, resigning, the draw offer and its answer, and the games the opponent
// ended since the caller's last visit. The changes to the file are the game
// floor's actions.
#include "checkers/game_end.h"

#include <string>

#include "checkers/board_display.h"
#include "checkers/game_lists.h"
#include "checkers/replay.h"
#include "checkers/view.h"
#include "datafile/slots.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "notes/game_notes.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

bool caller_is_red() { return game::side_of(visit.current_game, visit.door.user_number) == game::Side::red; }

void show_result() {
    set_text_colour();
    clear_prompt_rows();
    const GameRecord& game = visit.current_game;
    std::string line;
    switch (game.result) {
    case game::k_result_black_won: line = player_name(game.black_number) + " WON!"; break;
    case game::k_result_red_won: line = player_name(game.red_number) + " WON!"; break;
    case game::k_result_red_resigned: line = player_name(game.red_number) + " RESIGNED!"; break;
    case game::k_result_black_resigned: line = player_name(game.black_number) + " RESIGNED!"; break;
    case game::k_result_drawn: line = "DRAW!"; break;
    }
    if (!line.empty()) put_centred(23, line);
    flush_input();
    wait_space_at(24);
    clear_prompt_rows();
}

void resign() {
    clear_prompt_rows();
    put_centred(23, "Do you want to resign and take a loss for this game? (Y/N) ");
    if (get_choice("YQ*N") == 'Y' &&
        game::resign(visit_store(), visit.current_game, visit.caller_record) == game::EndOutcome::done)
        update_status_line();
    clear_prompt_rows();
}

void offer_draw() {
    clear_prompt_rows();
    put_centred(23, "Request a draw from your opponent? (Y/N) ");
    const char key = get_choice("YNQ");
    clear_prompt_rows();
    if (key == 'Y' || key == 'N') {
        if (key == 'Y') {
            put_centred(23, "Your draw request will be given to your opponent");
            game::offer_draw(visit_store(), visit.current_game, visit.caller_record);
        } else {
            // Also withdraws an earlier offer and drops an untold refusal.
            put_centred(23, "A draw request will NOT be given to your opponent");
            game::withdraw_draw(visit_store(), visit.current_game);
        }
        wait_space_at(24);
    }
    clear_prompt_rows();
}

bool answer_draw_offer() {
    GameRecord& game = visit.current_game;
    if (game.draw_state == game::k_no_draw_offer) return false;
    set_text_colour();
    const bool red = caller_is_red();
    bool agreed = false;
    if (game.draw_state == (red ? game::k_black_offers_draw : game::k_red_offers_draw)) {
        put_centred(23, "Your opponent would like to declare a draw");
        put_centred(24, "Will you agree to the draw? (Y/N) ");
        flush_input();
        agreed = get_choice("YN") == 'Y';
        game::answer_draw(visit_store(), game, visit.caller_record, agreed);
        if (agreed) update_status_line();
    } else if (game.draw_state == (red ? game::k_black_refused_draw : game::k_red_refused_draw)) {
        put_centred(23, "Your opponent would not agree to a draw!");
        wait_space_at(24);
        game::withdraw_draw(visit_store(), game);
    }
    clear_prompt_rows();
    return agreed;
}

void report_finished_games() {
    bool reported = false;
    PlayerRecord& caller = visit.caller_record;
    for (std::uint16_t slot : caller.slots) {
        if (!game::holds_game(slot)) continue;
        GameRecord& game = visit.current_game;
        datafile::read_game(visit_store(), slot, game);
        if (game.result == game::k_result_running) continue;
        // The opponent's messages go first: a visit that ends while they
        // are shown leaves the game to be reported again.
        notes::deliver_messages();
        // Both players have now seen the end: from here on it may expire.
        game::close_ended_game(visit_store(), game, caller);
        load_view(visit.view, game.board);
        replay(1);
        reported = true;
    }
    if (reported) clear_screen();
}

} // namespace quorvel::checkers
