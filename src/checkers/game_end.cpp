// Wins, resignations and agreed draws: the result with both players'
// statistics, the result line, the draw offer and its answer, and the games
// the opponent ended since the caller's last visit.
#include "checkers/game_end.h"

#include <string>

#include "checkers/board.h"
#include "checkers/board_display.h"
#include "checkers/game_lists.h"
#include "checkers/replay.h"
#include "checkers/rules.h"
#include "core/visit.h"
#include "datafile/activity_log.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "notes/game_notes.h"
#include "platform/platform.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

namespace {

StoredTime now() { return static_cast<StoredTime>(platform::os().wall_time()); }

void write_game() { visit_store().write(visit.current_game.record_number, visit.current_game); }

} // namespace

bool caller_is_red() { return visit.current_game.red_number == visit.door.user_number; }

void record_result(std::int16_t code) {
    GameRecord& game = visit.current_game;
    PlayerRecord& caller = visit.caller_record;
    const int other = caller_is_red() ? game.black_number : game.red_number;
    // A deleted opponent leaves the caller's record and the game to update.
    PlayerRecord opponent {};
    const bool opponent_found = datafile::find_player_by_number(visit_store(), other, opponent);

    for (std::uint16_t& slot : caller.slots) {
        if (slot == static_cast<std::uint16_t>(game.record_number)) {
            slot = 0;
            break;
        }
    }
    switch (code) {
    case k_result_black_won:
    case k_result_red_won:
        ++caller.games_won;
        ++opponent.games_lost;
        break;
    case k_result_red_resigned:
    case k_result_black_resigned:
        ++caller.games_lost;
        ++opponent.games_won;
        break;
    case k_result_drawn:
        ++caller.games_drawn;
        ++opponent.games_drawn;
        break;
    }
    visit_store().write(caller.record_number, caller);
    if (opponent_found) visit_store().write(opponent.record_number, opponent);

    game.result = code;
    game.ended_time = now();
    write_game();
    datafile::log_game_end(visit_store(), game);
    update_status_line();
}

void show_result() {
    set_text_colour();
    clear_prompt_rows();
    const GameRecord& game = visit.current_game;
    std::string line;
    switch (game.result) {
    case k_result_black_won: line = player_name(game.black_number) + " WON!"; break;
    case k_result_red_won: line = player_name(game.red_number) + " WON!"; break;
    case k_result_red_resigned: line = player_name(game.red_number) + " RESIGNED!"; break;
    case k_result_black_resigned: line = player_name(game.black_number) + " RESIGNED!"; break;
    case k_result_drawn: line = "DRAW!"; break;
    }
    if (!line.empty()) put_centred(23, line);
    flush_input();
    wait_space_at(24);
    clear_prompt_rows();
}

void resign() {
    clear_prompt_rows();
    put_centred(23, "Do you want to resign and take a loss for this game? (Y/N) ");
    if (get_choice("YQ*N") == 'Y') {
        GameRecord& game = visit.current_game;
        game.ended_time = now();
        game.stamp_time = game.ended_time;
        datafile::log_game_event(visit_store(), game, "resignation");
        record_result(caller_is_red() ? k_result_red_resigned : k_result_black_resigned);
    }
    clear_prompt_rows();
}

void offer_draw() {
    clear_prompt_rows();
    put_centred(23, "Request a draw from your opponent? (Y/N) ");
    const char key = get_choice("YNQ");
    clear_prompt_rows();
    if (key == 'Y' || key == 'N') {
        GameRecord& game = visit.current_game;
        if (key == 'Y') {
            put_centred(23, "Your draw request will be given to your opponent");
            game.draw_state = caller_is_red() ? k_red_offers_draw : k_black_offers_draw;
        } else {
            // Also withdraws an earlier offer and drops an untold refusal.
            put_centred(23, "A draw request will NOT be given to your opponent");
            game.draw_state = k_no_draw_offer;
        }
        write_game();
        if (key == 'Y') datafile::log_game_event(visit_store(), game, "draw offered");
        wait_space_at(24);
    }
    clear_prompt_rows();
}

bool answer_draw_offer() {
    GameRecord& game = visit.current_game;
    if (game.draw_state == k_no_draw_offer) return false;
    set_text_colour();
    const bool red = caller_is_red();
    bool agreed = false;
    if (game.draw_state == (red ? k_black_offers_draw : k_red_offers_draw)) {
        put_centred(23, "Your opponent would like to declare a draw");
        put_centred(24, "Will you agree to the draw? (Y/N) ");
        flush_input();
        if (get_choice("YN") == 'Y') {
            game.draw_state = k_no_draw_offer;
            datafile::log_game_event(visit_store(), game, "draw accepted");
            record_result(k_result_drawn);
            agreed = true;
        } else {
            game.draw_state = red ? k_red_refused_draw : k_black_refused_draw;
            write_game();
            datafile::log_game_event(visit_store(), game, "draw declined");
        }
    } else if (game.draw_state == (red ? k_black_refused_draw : k_red_refused_draw)) {
        put_centred(23, "Your opponent would not agree to a draw!");
        wait_space_at(24);
        game.draw_state = k_no_draw_offer;
        write_game();
    }
    clear_prompt_rows();
    return agreed;
}

void report_finished_games() {
    bool reported = false;
    PlayerRecord& caller = visit.caller_record;
    for (std::uint16_t& slot : caller.slots) {
        if (!holds_game(slot)) continue;
        GameRecord& game = visit.current_game;
        datafile::read_game(visit_store(), slot, game);
        if (game.result == k_result_running) continue;
        slot = 0;
        visit_store().write(caller.record_number, caller);
        // Both players have now seen the end: from here on it may expire.
        game.closed = 1;
        write_game();
        notes::deliver_messages();
        load_view(visit.view, game.board);
        replay(1);
        reported = true;
    }
    if (reported) clear_screen();
}

} // namespace quorvel::checkers
