// What the house player does, at once, in a game against it: it answers a
// challenge (accepting it, with its first move when it has black), replies to
// the caller's move, answers a draw offer, offers one itself, resigns, and
// takes a game the caller ended out of its slots, since it never calls to
// see the end. Its rules:
// - it accepts a draw offer when its search finds the position level or
//   worse for it;
// - it offers a draw after its move when neither side has captured or moved
//   a man for 40 moves each (80 moves in all, and again at every further 80)
//   and its search finds the position level;
// - it resigns, instead of moving, when its search proves the loss.
// Each change is one of the game floor's actions; nothing is shown.
#pragma once

#include <vector>

#include "core/records.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"

namespace quorvel::house {

struct Acts {
    bool closed = false;        // the game had ended: it left the house's slots
    bool answered_draw = false; // the caller's offer, answered
    bool agreed_draw = false;   // ... and agreed: the game is drawn
    bool moved = false;         // the house's reply is stored
    bool resigned = false;
    bool offered_draw = false;  // after its move
    bool any() const { return closed || answered_draw || moved || resigned || offered_draw; }
};

// The house searches before it acts: it is its move, or the caller's draw
// offer waits for its answer.
bool thinks(const GameRecord& game);

// Whatever the house has to do in the game now (at most one of: close,
// answer the offer, move or resign); `game` is the caller's copy, updated.
// Nothing for a game without the house.
Acts play(datafile::Store& store, GameRecord& game);

// The house accepts challenge record n, issued to it, and makes its first
// move when it has black. Not accepted when the board has no house player,
// or the challenge is not open.
game::Answered accept_challenge(datafile::Store& store, int challenge);

// The moves after which neither side has captured or moved a man: the
// game's last moves that are kings' steps.
int quiet_moves(const std::vector<MoveEntry>& history);

} // namespace quorvel::house
