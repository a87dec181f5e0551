// The house player's answer to a challenge, shown to the challenger.
#include "players/house_challenge.h"

#include "checkers/game_lists.h"
#include "checkers/view.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_record.h"
#include "house/house_turn.h"
#include "players/answer_challenges.h"
#include "players/challenges.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

// Takes a challenge just issued to the house player through to an open game: the house answers it,
// report_answers tells the caller and settles his slot, and after an acceptance any coin toss is
// told and the game loaded into the visit. The challenge is copied first because report_answers
// frees its record while the toss message still needs the name. The game must be read before the
// view, which is filled from its board, and it is selected last.
void play_house_challenge(int n) {
    ChallengeRecord challenge;
    game::read_challenge(visit_store(), n, challenge);
    const game::Answered answered = house::accept_challenge(visit_store(), n);
    report_answers(); // "... accepted your challenge on", and the game into the caller's slot
    if (answered.outcome != game::AnswerOutcome::accepted) return;
    if (answered.toss_result != 0) {
        terminal::add_text_line("Coin Toss", true);
        terminal::add_text_line("", false);
        if (answered.toss_result == game::k_toss_won_by_challenger)
            terminal::show_message({"You won the toss", "and will play black"});
        else
            terminal::show_message({text_of(challenge.challengee_name), "won the toss, and will", "play black"});
        terminal::wait_space();
    }
    datafile::read_game(visit_store(), answered.game, visit.current_game);
    checkers::load_view(visit.view, visit.current_game.board);
    checkers::select_game(true);
}

} // namespace quorvel::players
