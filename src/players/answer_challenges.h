// Challenges answered at log-on: first the answers to the caller's own
// challenges are reported, then every challenge issued to him is accepted
// or rejected. An accepted challenge becomes a game at once.
#pragma once

namespace quorvel::players {

// report_answers, then answer_incoming_challenges.
void answer_challenges();
// Each answered challenge the caller issued: the answer and its date; the
// record is freed and the slot takes the game (or 0).
void report_answers();
// Each unanswered challenge issued to the caller: Y makes the game (a coin
// toss by the parity of the second when the challenger chose one), N
// rejects it.
void answer_incoming_challenges();

} // namespace quorvel::players
