// The house player's side of the caller's games, as the caller sees it: a
// line while it thinks, its reply through the replay of the last move, its
// answer to a draw offer, its own offer put to the caller at once, and the
// end of a game it brought about. The house's choices are its own floor's
// (house/house_turn.h).
#pragma once

namespace quorvel::checkers {

// Whatever the house has to do in the current game, done and shown, until
// the game waits for the caller again. Nothing for a game without it.
void house_turn();

// At log-on, before the games are reported and offered: the house answers
// the caller's challenges to it and plays in his games where it is due (a
// visit that ended between the caller's action and the house's answer).
void answer_house_games();

} // namespace quorvel::checkers
