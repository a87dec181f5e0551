// Issuing, answering, taking note of and retracting challenges.
#include "game/challenge_actions.h"

#include <cstring>

#include "datafile/activity_log.h"
#include "datafile/error_log.h"
#include "datafile/journal.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "platform/platform.h"

namespace quorvel::game {

namespace {

StoredTime now() { return static_cast<StoredTime>(platform::os().wall_time()); }

// Clears every slot of the player that holds `value`.
void clear_slots(PlayerRecord& player, std::uint16_t value) {
    for (std::uint16_t& held : player.slots)
        if (held == value) held = 0;
}

std::uint16_t* slot_holding(PlayerRecord& player, std::uint16_t value) {
    for (std::uint16_t& held : player.slots)
        if (held == value) return &held;
    return nullptr;
}

// The challenger left the colours to a coin.
bool tossed(const ChallengeRecord& challenge) {
    return challenge.colour_choice != k_challenger_black && challenge.colour_choice != k_challenger_red;
}

// The game of an accepted challenge, black to move from the start position;
// the coin, when the challenger chose one, is tossed here.
int start_game(ChallengeRecord& challenge) {
    GameRecord game {};
    game.record_type = type_game;
    game.started_time = now();
    game.to_move = k_black_to_move;
    checkers::set_start_position(game.board);
    set_filler(game, type_game);
    bool challenger_black = challenge.colour_choice == k_challenger_black;
    if (tossed(challenge)) {
        const bool challengee_won = platform::os().wall_time() % 2 != 0;
        challenge.toss_result = challengee_won ? k_toss_won_by_challengee : k_toss_won_by_challenger;
        challenger_black = !challengee_won;
    }
    game.black_number = challenger_black ? challenge.challenger : challenge.challengee;
    game.red_number = challenger_black ? challenge.challengee : challenge.challenger;
    return datafile::new_game_record(game);
}

} // namespace

int max_games() {
    HeaderRecord header;
    datafile::read_record(0, header);
    return header.max_games;
}

bool at_maximum(const PlayerRecord& player) {
    return datafile::count_used_slots(player) >= max_games() || datafile::find_free_slot(player) < 0;
}

ChallengeRefusal challenge_refusal(const PlayerRecord& challenger, const PlayerRecord& challengee) {
    if (at_maximum(challenger)) return ChallengeRefusal::challenger_full;
    if (challengee.option_bits & k_refuses_challenges) return ChallengeRefusal::refuses_challenges;
    if (at_maximum(challengee)) return ChallengeRefusal::challengee_full;
    if (challengee.user_number == challenger.user_number) return ChallengeRefusal::self;
    return ChallengeRefusal::none;
}

Issued issue_challenge(PlayerRecord& challenger, PlayerRecord& challengee, char colour_choice) {
    Issued issued;
    issued.refusal = challenge_refusal(challenger, challengee);
    if (issued.refusal != ChallengeRefusal::none) return issued;
    datafile::ActionUnit action;
    ChallengeRecord challenge {};
    set_filler(challenge, type_challenge);
    challenge.record_type = type_challenge;
    challenge.stamp_time = now();
    challenge.challenger = challenger.user_number;
    challenge.challengee = challengee.user_number;
    challenge.colour_choice = colour_choice;
    std::memcpy(challenge.challenger_name, challenger.name, sizeof challenge.challenger_name);
    std::memcpy(challenge.challengee_name, challengee.name, sizeof challenge.challengee_name);
    issued.challenge = datafile::add_record(challenge);
    const std::uint16_t slot = challenge_slot(issued.challenge);

    challenger.last_on = now();
    challenger.slots[datafile::find_free_slot(challenger)] = slot;
    datafile::write_record(challenger.record_number, challenger);
    challengee.slots[datafile::find_free_slot(challengee)] = slot;
    datafile::write_record(challengee.record_number, challengee);
    datafile::log_player_event("challenge issued to", challengee.user_number, challengee.name);
    return issued;
}

Answered answer_challenge(PlayerRecord& challengee, int n, bool accept) {
    Answered answered;
    ChallengeRecord challenge;
    read_challenge(n, challenge);
    std::uint16_t* slot = slot_holding(challengee, challenge_slot(n));
    if (challenge.challengee != challengee.user_number || is_answered(challenge) || slot == nullptr) return answered;
    datafile::ActionUnit action;
    challenge.answer_time = now();
    if (accept) {
        challenge.answer = k_accepted;
        answered.game = start_game(challenge);
        if (tossed(challenge)) answered.toss_result = challenge.toss_result;
        *slot = static_cast<std::uint16_t>(answered.game);
        challenge.game_record = static_cast<std::int16_t>(answered.game);
    } else {
        challenge.answer = k_refused;
        *slot = 0;
    }
    answered.outcome = accept ? AnswerOutcome::accepted : AnswerOutcome::refused;
    challengee.last_on = now();
    datafile::write_record(challengee.record_number, challengee);
    challenge.stamp_time = now();
    datafile::write_record(n, challenge);
    datafile::log_player_event(accept ? "challenge accepted from" : "challenge declined from", challenge.challenger,
                               challenge.challenger_name);
    return answered;
}

bool take_answer(PlayerRecord& challenger, int n) {
    ChallengeRecord challenge;
    read_challenge(n, challenge);
    std::uint16_t* slot = slot_holding(challenger, challenge_slot(n));
    if (challenge.challenger != challenger.user_number || !is_answered(challenge) || slot == nullptr) return false;
    datafile::ActionUnit action;
    datafile::free_record(n);
    *slot = static_cast<std::uint16_t>(challenge.game_record);
    challenger.last_on = now();
    datafile::write_record(challenger.record_number, challenger);
    return true;
}

bool retract_challenge(PlayerRecord& challenger, int n) {
    ChallengeRecord challenge;
    read_challenge(n, challenge);
    if (challenge.challenger != challenger.user_number || is_answered(challenge)) return false;
    datafile::ActionUnit action;
    const std::uint16_t slot = challenge_slot(n);
    PlayerRecord challengee;
    if (datafile::find_player_by_number(challenge.challengee, challengee)) {
        clear_slots(challengee, slot);
        datafile::write_record(challengee.record_number, challengee);
    }
    clear_slots(challenger, slot);
    challenger.last_on = now();
    datafile::write_record(challenger.record_number, challenger);
    datafile::free_record(n);
    datafile::log_player_event("challenge retracted from", challenge.challengee, challenge.challengee_name);
    return true;
}

void read_challenge(int n, ChallengeRecord& challenge) {
    datafile::read_record(n, challenge);
    if (challenge.record_type != type_challenge)
        datafile::log_file_error(n, "Incorrect record type, challenge expected", &challenge);
}

} // namespace quorvel::game
