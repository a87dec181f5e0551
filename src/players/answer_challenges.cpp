// Reporting and answering challenges at log-on. Both passes go through the
// caller's slots in order; each answer and each report is one action of the
// game floor.
#include "players/answer_challenges.h"

#include <string>

#include "core/format.h"
#include "datafile/player_lookup.h"
#include "game/challenge_actions.h"
#include "game/game_record.h"
#include "players/challenges.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

namespace {

using terminal::add_text_line;

// What the coin said, after the game was made.
void show_toss(const ChallengeRecord& challenge, char toss_result) {
    add_text_line("Coin Toss", true);
    add_text_line("", false);
    // The caller here is the challengee, so "You" is the challengee; a toss won by the challenger
    // is told with the challenger's name.
    if (toss_result == game::k_toss_won_by_challengee)
        terminal::show_message({"You won the toss", "and will play black"});
    else
        terminal::show_message({text_of(challenge.challenger_name), "won the toss, and will", "play black"});
    terminal::wait_space();
}

void show_challenge(const ChallengeRecord& challenge) {
    // A challenger without a record any more shows no games.
    PlayerRecord challenger {};
    datafile::find_player_by_number(visit_store(), challenge.challenger, challenger);
    add_text_line("You have been challenged by", true);
    add_text_line(text_of(challenge.challenger_name), true);
    add_text_line("", false);
    add_text_line(format("Games won  : %d", challenger.games_won), false);
    add_text_line(format("Games lost : %d", challenger.games_lost), false);
    add_text_line(format("Draws      : %d", challenger.games_drawn), false);
    // The coin is the default text, and a fixed colour replaces it. The choice is the
    // challenger's: when he took red, black falls to the challengee.
    std::string black = "By coin toss";
    if (challenge.colour_choice == game::k_challenger_black) black = text_of(challenge.challenger_name);
    if (challenge.colour_choice == game::k_challenger_red) black = text_of(challenge.challengee_name);
    add_text_line(format("Black      : %s", black.c_str()), false);
    terminal::show_text_lines(false);
}

} // namespace

void answer_challenges() {
    // Reports come first, so the second pass sees the slots as take_answer left them.
    report_answers();
    answer_incoming_challenges();
}

void report_answers() {
    PlayerRecord& caller = visit.caller_record;
    for (std::uint16_t slot : caller.slots) {
        // A slot with the mark holds k_challenge_mark | record number, and clearing the mark gives
        // the number. A slot without it names no challenge and is skipped.
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        game::read_challenge(visit_store(), n, challenge);
        // A marked slot may also name a challenge issued to the caller, or one still unanswered.
        // Neither has an answer to report, so both stay as they are.
        if (challenge.challenger != caller.user_number || !game::is_answered(challenge)) continue;

        // A challengee deleted since his answer is named as the challenge
        // named him.
        PlayerRecord challengee {};
        const bool found = datafile::find_player_by_number(visit_store(), challenge.challengee, challengee);
        const terminal::Date answered = terminal::unpack_date(challenge.answer_time);
        const char* answer = challenge.answer == game::k_accepted ? "accepted" : "rejected";
        terminal::show_message({found ? text_of(challengee.name) : text_of(challenge.challengee_name),
                                format("%s your challenge on", answer),
                                format("%02d/%02d/%02d", answered.month, answered.day, answered.year)});
        // The answer is taken only after the message has been built from it, but before the wait,
        // so settling the slot does not hang on the key press.
        game::take_answer(visit_store(), caller, n);
        terminal::wait_space();
    }
}

void answer_incoming_challenges() {
    PlayerRecord& caller = visit.caller_record;
    for (std::uint16_t slot : caller.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        game::read_challenge(visit_store(), n, challenge);
        // The mirror of the test in report_answers: here the caller must be the challengee and the
        // answer still open.
        if (challenge.challengee != caller.user_number || game::is_answered(challenge)) continue;

        show_challenge(challenge);
        terminal::show_prompt("Accept the challenge ?");
        // Only Y accepts; whatever else get_choice returns counts as a rejection.
        const bool accepted = terminal::get_choice("YN") == 'Y';
        const game::Answered answer = game::answer_challenge(visit_store(), caller, n, accepted);
        // A result of 0 means there is no toss to tell. The challenge is the copy read before the
        // answer, so its names are still at hand whatever became of the record.
        if (answer.toss_result != 0) show_toss(challenge, answer.toss_result);
    }
}

} // namespace quorvel::players
