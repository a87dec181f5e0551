// Reporting and answering challenges at log-on. Both passes go through the
// caller's slots in order and write caller_record after each challenge.
#include "players/answer_challenges.h"

#include <string>

#include "checkers/rules.h"
#include "core/format.h"
#include "core/visit.h"
#include "datafile/activity_log.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "platform/platform.h"
#include "players/challenges.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

namespace {

using terminal::add_text_line;

StoredTime now() { return static_cast<StoredTime>(platform::os().wall_time()); }

// Whose colour is whose in a game made from the challenge.
struct Sides {
    std::int16_t black;
    std::int16_t red;
};

// The answering player (the challengee) wins at an odd second.
Sides toss_coin(ChallengeRecord& challenge) {
    add_text_line("Coin Toss", true);
    add_text_line("", false);
    Sides sides {};
    if (platform::os().wall_time() % 2 != 0) {
        challenge.toss_result = 'b';
        sides = {challenge.challengee, challenge.challenger};
        terminal::show_message({"You won the toss", "and will play black"});
    } else {
        challenge.toss_result = 'a';
        sides = {challenge.challenger, challenge.challengee};
        terminal::show_message({text_of(challenge.challenger_name), "won the toss, and will", "play black"});
    }
    terminal::wait_space();
    return sides;
}

// The game of an accepted challenge, black to move from the start position.
int start_game(ChallengeRecord& challenge) {
    GameRecord game {};
    game.record_type = type_game;
    game.started_time = now();
    game.to_move = 'B';
    checkers::set_start_position(game.board);
    set_filler(game, type_game);
    Sides sides {};
    if (challenge.colour_choice == 'a')
        sides = {challenge.challenger, challenge.challengee};
    else if (challenge.colour_choice == 'b')
        sides = {challenge.challengee, challenge.challenger};
    else
        sides = toss_coin(challenge);
    game.red_number = sides.red;
    game.black_number = sides.black;
    return datafile::new_game_record(visit_store(), game);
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
    std::string black = "By coin toss";
    if (challenge.colour_choice == 'a') black = text_of(challenge.challenger_name);
    if (challenge.colour_choice == 'b') black = text_of(challenge.challengee_name);
    add_text_line(format("Black      : %s", black.c_str()), false);
    terminal::show_text_lines(false);
}

} // namespace

void answer_challenges() {
    report_answers();
    answer_incoming_challenges();
}

void report_answers() {
    PlayerRecord& caller = visit.caller_record;
    for (std::uint16_t& slot : caller.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        read_challenge(n, challenge);
        if (challenge.challenger != caller.user_number || !is_answered(challenge)) continue;

        // A challengee deleted since his answer is named as the challenge
        // named him.
        PlayerRecord challengee {};
        const bool found = datafile::find_player_by_number(visit_store(), challenge.challengee, challengee);
        const terminal::Date answered = terminal::unpack_date(challenge.answer_time);
        terminal::show_message({found ? text_of(challengee.name) : text_of(challenge.challengee_name),
                                format("%s your challenge on", challenge.answer == 'A' ? "accepted" : "rejected"),
                                format("%02d/%02d/%02d", answered.month, answered.day, answered.year)});
        visit_store().free(n);
        slot = static_cast<std::uint16_t>(challenge.game_record);
        caller.last_on = now();
        visit_store().write(caller.record_number, caller);
        terminal::wait_space();
    }
}

void answer_incoming_challenges() {
    PlayerRecord& caller = visit.caller_record;
    for (std::uint16_t& slot : caller.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        read_challenge(n, challenge);
        if (challenge.challengee != caller.user_number || is_answered(challenge)) continue;

        show_challenge(challenge);
        terminal::show_prompt("Accept the challenge ?");
        const bool accepted = terminal::get_choice("YN") == 'Y';
        challenge.answer_time = now();
        if (accepted) {
            challenge.answer = 'A';
            const int game = start_game(challenge);
            slot = static_cast<std::uint16_t>(game);
            challenge.game_record = static_cast<std::int16_t>(game);
        } else {
            challenge.answer = 'R';
            slot = 0;
        }
        caller.last_on = now();
        visit_store().write(caller.record_number, caller);
        challenge.stamp_time = now();
        visit_store().write(n, challenge);
        datafile::log_player_event(visit_store(), accepted ? "challenge accepted from" : "challenge declined from",
                                   challenge.challenger, challenge.challenger_name);
    }
}

} // namespace quorvel::players
