// The house player's moves, draws and ends in the caller's games. Every
// action of the house may write the caller's record (the end of a game
// counts it), so the caller's copy goes to the file before and is read back
// after.
#include "checkers/house_games.h"

#include <cstdint>

#include "checkers/board_display.h"
#include "checkers/game_end.h"
#include "checkers/replay.h"
#include "checkers/view.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "house/house_player.h"
#include "house/house_turn.h"
#include "session/visit.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

namespace {

void show_thinking(const GameRecord& game) {
    terminal::clear_prompt_rows();
    terminal::set_text_colour();
    const int house = house::is_house(game.red_number) ? game.red_number : game.black_number;
    terminal::put_centred(23, player_name(house) + " is thinking ...");
}

void reload_caller() { visit_store().read(visit.caller_record.record_number, visit.caller_record); }

house::Acts house_plays(GameRecord& game) {
    visit_store().write(visit.caller_record.record_number, visit.caller_record);
    const house::Acts acts = house::play(visit_store(), game);
    reload_caller();
    return acts;
}

} // namespace

void house_turn() {
    GameRecord& game = visit.current_game;
    if (!house::plays_house(game)) return;
    for (;;) {
        const bool running = game.result == game::k_result_running;
        if (house::thinks(game)) show_thinking(game);
        const house::Acts acts = house_plays(game);
        if (!acts.any()) break;
        if (acts.moved) {
            load_view(visit.view, game.board);
            replay(1); // shows the result when the reply ended the game
        } else if (acts.resigned || acts.agreed_draw) {
            show_result();
        } else if (acts.answered_draw) {
            answer_draw_offer(); // the refusal, told and taken back
        }
        if (acts.offered_draw && answer_draw_offer()) show_result();
        // The caller has seen the end the house made: it leaves his slots.
        if (running && game.result != game::k_result_running)
            game::close_ended_game(visit_store(), game, visit.caller_record);
    }
    terminal::clear_prompt_rows();
}

void answer_house_games() {
    const PlayerRecord caller = visit.caller_record;
    for (const std::uint16_t slot : caller.slots) {
        if (slot & k_challenge_mark) {
            const int n = slot & ~k_challenge_mark;
            ChallengeRecord challenge;
            game::read_challenge(visit_store(), n, challenge);
            if (house::is_house(challenge.challengee) && !game::is_answered(challenge))
                house::accept_challenge(visit_store(), n);
        } else if (game::holds_game(slot)) {
            GameRecord game;
            datafile::read_game(visit_store(), slot, game);
            if (!house::plays_house(game)) continue;
            while (house::thinks(game) || game.result != game::k_result_running) {
                if (house::thinks(game)) show_thinking(game);
                if (!house_plays(game).any()) break;
            }
        }
    }
    reload_caller();
    terminal::clear_prompt_rows();
}

} // namespace quorvel::checkers
