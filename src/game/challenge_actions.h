// The actions of a challenge: issuing it, answering it (an acceptance
// makes the game, with the colour choice or the coin toss), taking note of
// the answer, and retracting it. Each changes the store's file inside one
// action of its own (Store::Action), is given the players it changes (their
// records as the caller holds them, which it updates and writes), and
// returns what happened; none shows anything. While a challenge is
// unanswered both players' slots name it.
#pragma once

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::game {

// The player holds as many games and challenges as the file's limit lets
// him (a limit beyond the 24 slots is held to them).
bool at_maximum(datafile::Store& store, const PlayerRecord& player);

// Why a challenge cannot be issued; none when it can.
enum class ChallengeRefusal { none, challenger_full, refuses_challenges, challengee_full, self };
ChallengeRefusal challenge_refusal(datafile::Store& store, const PlayerRecord& challenger,
                                   const PlayerRecord& challengee);

struct Issued {
    ChallengeRefusal refusal = ChallengeRefusal::none;
    int challenge = 0; // its record
};
// A challenge with the colour choice (k_challenger_black, ...), in a free
// slot of each player.
Issued issue_challenge(datafile::Store& store, PlayerRecord& challenger, PlayerRecord& challengee, char colour_choice);

enum class AnswerOutcome { accepted, refused, not_open }; // not_open: answered already, or not to this player
struct Answered {
    AnswerOutcome outcome = AnswerOutcome::not_open;
    int game = 0;          // the new game's record when accepted
    char toss_result = 0;  // who won a coin toss (k_toss_won_by_...), 0 without one
};
// The challengee's answer to challenge record n: an acceptance makes the
// game (black to move from the start, the colours as chosen or as the coin
// falls: the challengee wins it at an odd second) and puts it in his slot,
// a refusal frees the slot. A toss result given (k_toss_won_by_...) is how
// the coin fell on the board that tossed it.
Answered answer_challenge(datafile::Store& store, PlayerRecord& challengee, int challenge, bool accept,
                          char toss = 0);

// The challenger has seen the answer to challenge record n: it is released
// and his slot takes its game (0 for a refusal). False when the challenge is
// not his or not answered.
bool take_answer(datafile::Store& store, PlayerRecord& challenger, int challenge);

// The challenger withdraws challenge record n before it is answered: it goes
// from both players' slots and is released (a challengee who has no record
// any more only loses it). False when it is not his or is answered.
bool retract_challenge(datafile::Store& store, PlayerRecord& challenger, int challenge);

// Reads challenge n; a record of another type (a damaged list or slot) is
// the store's file error (Store::file_error), as check_challenge finds for
// a record of the challenge list.
void read_challenge(datafile::Store& store, int n, ChallengeRecord& challenge);
void check_challenge(datafile::Store& store, const ChallengeRecord& challenge);

} // namespace quorvel::game
