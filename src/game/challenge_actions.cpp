// Issuing, answering, taking note of and retracting challenges.
#include "game/challenge_actions.h"

#include <cstring>

#include "datafile/activity_log.h"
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
    // Goes through all the slots, without stopping at the first match. It changes only the record
    // in memory; the caller writes it.
    for (std::uint16_t& held : player.slots)
        if (held == value) held = 0;
}

// The pointer leads into the caller's record, so assigning through it changes that record, which
// must still be written to the store.
std::uint16_t* slot_holding(PlayerRecord& player, std::uint16_t value) {
    for (std::uint16_t& held : player.slots)
        if (held == value) return &held;
    return nullptr;
}

// The challenger left the colours to a coin.
bool tossed(const ChallengeRecord& challenge) {
    // Any choice other than the two fixed colours counts as a toss.
    return challenge.colour_choice != k_challenger_black && challenge.colour_choice != k_challenger_red;
}

// The game of an accepted challenge, black to move from the start position;
// the coin, when the challenger chose one, is tossed here.
int start_game(datafile::Store& store, ChallengeRecord& challenge, char toss) {
    // Sets toss_result in the caller's challenge but does not write that record; answer_challenge
    // does so once the game's number is known.
    GameRecord game {};
    game.record_type = type_game;
    game.started_time = now();
    game.to_move = k_black_to_move;
    checkers::set_start_position(game.board);
    set_filler(game, type_game);
    bool challenger_black = challenge.colour_choice == k_challenger_black;
    if (tossed(challenge)) {
        // A toss given by the caller decides; otherwise the clock does. At time 1001 the
        // challengee wins, at 1000 the challenger.
        const bool challengee_won =
            toss != 0 ? toss == k_toss_won_by_challengee : platform::os().wall_time() % 2 != 0;
        challenge.toss_result = challengee_won ? k_toss_won_by_challengee : k_toss_won_by_challenger;
        // The winner of the toss plays black and so moves first.
        challenger_black = !challengee_won;
    }
    game.black_number = challenger_black ? challenge.challenger : challenge.challengee;
    game.red_number = challenger_black ? challenge.challengee : challenge.challenger;
    return datafile::new_game_record(store, game);
}

} // namespace

// Two limits apply. With max_games 5 the fifth used slot fills the player; with max_games 30 that
// count is never reached, and the lack of a free slot stops him instead.
bool at_maximum(datafile::Store& store, const PlayerRecord& player) {
    return datafile::count_used_slots(player) >= store.header().max_games || datafile::find_free_slot(player) < 0;
}

// The first reason that applies is the one reported: a challengee who refuses challenges is
// reported as such even when his slots are full as well.
ChallengeRefusal challenge_refusal(datafile::Store& store, const PlayerRecord& challenger,
                                   const PlayerRecord& challengee) {
    if (at_maximum(store, challenger)) return ChallengeRefusal::challenger_full;
    if (challengee.option_bits & k_refuses_challenges) return ChallengeRefusal::refuses_challenges;
    if (at_maximum(store, challengee)) return ChallengeRefusal::challengee_full;
    if (challengee.user_number == challenger.user_number) return ChallengeRefusal::self;
    return ChallengeRefusal::none;
}

Issued issue_challenge(datafile::Store& store, PlayerRecord& challenger, PlayerRecord& challengee, char colour_choice) {
    Issued issued;
    issued.refusal = challenge_refusal(store, challenger, challengee);
    // Returning before the action begins leaves the file untouched. Passing this test also means
    // that both players have a free slot, which the slot assignments below rely on.
    if (issued.refusal != ChallengeRefusal::none) return issued;
    datafile::Store::Action action(store);
    ChallengeRecord challenge {};
    set_filler(challenge, type_challenge);
    challenge.record_type = type_challenge;
    challenge.stamp_time = now();
    challenge.challenger = challenger.user_number;
    challenge.challengee = challengee.user_number;
    challenge.colour_choice = colour_choice;
    // The length is that of the challenge's field, so the player's name field must be at least as
    // long. The copies let later log lines name a player without looking him up.
    std::memcpy(challenge.challenger_name, challenger.name, sizeof challenge.challenger_name);
    std::memcpy(challenge.challengee_name, challengee.name, sizeof challenge.challengee_name);
    // The record must be added first, since its number makes the value that goes into both
    // players' slots.
    issued.challenge = store.add(challenge);
    const std::uint16_t slot = challenge_slot(issued.challenge);

    challenger.last_on = now();
    // find_free_slot gives a negative number when nothing is free; used as an index here, it
    // depends on the refusal test above.
    challenger.slots[datafile::find_free_slot(challenger)] = slot;
    store.write(challenger.record_number, challenger);
    challengee.slots[datafile::find_free_slot(challengee)] = slot;
    store.write(challengee.record_number, challengee);
    datafile::log_player_event(store, "challenge issued to", challengee.user_number, challengee.name);
    return issued;
}

Answered answer_challenge(datafile::Store& store, PlayerRecord& challengee, int n, bool accept, char toss) {
    Answered answered;
    ChallengeRecord challenge;
    read_challenge(store, n, challenge);
    std::uint16_t* slot = slot_holding(challengee, challenge_slot(n));
    // The answer must come from the challengee, be the first one, and find the challenge still in
    // his slots. Failing any of these, the default outcome not_open goes back and nothing is
    // written.
    if (challenge.challengee != challengee.user_number || is_answered(challenge) || slot == nullptr) return answered;
    datafile::Store::Action action(store);
    challenge.answer_time = now();
    if (accept) {
        challenge.answer = k_accepted;
        // The challenger's record is left alone here. His slot goes on naming the challenge until
        // take_answer exchanges it for the game.
        answered.game = start_game(store, challenge, toss);
        // Read only after start_game, which is where the coin falls.
        if (tossed(challenge)) answered.toss_result = challenge.toss_result;
        *slot = static_cast<std::uint16_t>(answered.game);
        // Leaves the game's number in the challenge, where take_answer finds it for the
        // challenger's slot. A game is held in a slot by its plain record number, a challenge by
        // its challenge_slot value.
        challenge.game_record = static_cast<std::int16_t>(answered.game);
    } else {
        challenge.answer = k_refused;
        *slot = 0;
    }
    answered.outcome = accept ? AnswerOutcome::accepted : AnswerOutcome::refused;
    challengee.last_on = now();
    store.write(challengee.record_number, challengee);
    challenge.stamp_time = now();
    // Written last, when the answer, the toss and the game's number are all in the record; the
    // challenger learns of them from here.
    store.write(n, challenge);
    datafile::log_player_event(store, accept ? "challenge accepted from" : "challenge declined from",
                               challenge.challenger, challenge.challenger_name);
    return answered;
}

bool take_answer(datafile::Store& store, PlayerRecord& challenger, int n) {
    ChallengeRecord challenge;
    read_challenge(store, n, challenge);
    std::uint16_t* slot = slot_holding(challenger, challenge_slot(n));
    // An unanswered challenge stays as it is, and a second call finds the slot already changed and
    // returns false.
    if (challenge.challenger != challenger.user_number || !is_answered(challenge) || slot == nullptr) return false;
    datafile::Store::Action action(store);
    // Releasing the record first does no harm to the next step, which takes the game's number from
    // the local copy.
    store.free(n);
    *slot = static_cast<std::uint16_t>(challenge.game_record);
    challenger.last_on = now();
    store.write(challenger.record_number, challenger);
    return true;
}

bool retract_challenge(datafile::Store& store, PlayerRecord& challenger, int n) {
    ChallengeRecord challenge;
    read_challenge(store, n, challenge);
    // Once answered, a challenge can no longer be withdrawn, since an acceptance has already made
    // a game; the challenger then goes through take_answer.
    if (challenge.challenger != challenger.user_number || is_answered(challenge)) return false;
    datafile::Store::Action action(store);
    const std::uint16_t slot = challenge_slot(n);
    PlayerRecord challengee;
    // The challengee is read afresh from the store, so a copy of his record held elsewhere does
    // not show the cleared slot. When he is not found, the rest still goes ahead.
    if (datafile::find_player_by_number(store, challenge.challengee, challengee)) {
        clear_slots(challengee, slot);
        store.write(challengee.record_number, challengee);
    }
    clear_slots(challenger, slot);
    challenger.last_on = now();
    store.write(challenger.record_number, challenger);
    // Released in the same action that clears the slots, so that no slot is left naming a released
    // record.
    store.free(n);
    datafile::log_player_event(store, "challenge retracted from", challenge.challengee, challenge.challengee_name);
    return true;
}

void check_challenge(datafile::Store& store, const ChallengeRecord& challenge) {
    if (challenge.record_type != type_challenge)
        store.file_error(challenge.record_number, "Incorrect record type, challenge expected", &challenge);
}

// Answering, taking note and retracting all read through here, so the type is checked before they
// look at any other field.
void read_challenge(datafile::Store& store, int n, ChallengeRecord& challenge) {
    store.read(n, challenge);
    check_challenge(store, challenge);
}

} // namespace quorvel::game
