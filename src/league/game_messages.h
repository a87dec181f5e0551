// The messages of a league game between its two boards. Each board numbers
// what it sends of them under the game's id with "/m" after it, apart from
// the game's places:
//   {"kind":"message","text":"..."}             a message of this board's player
//   {"kind":"unsend","message":3}               he took back his message 3
//   {"kind":"read","messages":[[3,"..."],...]}  the opponent's messages read here
// A message stays unread as long as its note is in the chain of messages
// waiting for the opponent on his board. Unsent before that, it is taken
// out of that chain there, as between two local players; once read, the
// board where it was read says so, its sender's chain lets it go (so that
// it is no longer offered to unsend), and a sender who took it back in the
// meantime is told that it had been read.
//
// A round applies these inside the data file's action, the ledger written
// with it. What an applied action changed here also goes into the data
// file in that action, as a note on the game's chain that is no one's on
// this board (the other board's player's reminders), so that a data file
// ahead of its ledger (a ledger put back from an older copy, or one of a
// program that wrote it after the data file's action) applies nothing
// twice nor takes it for the player's own doing:
//   "5 m 120"   the message at place 5 is note 120
//   "6 u 3"     the unsend at place 6 took message 3 out
//   "7 r 3 4"   the report at place 7 let this board's messages 3 and 4 go
// Those past the ledger's count are what the ledger lost: the handing out
// leaves their changes alone, and the action applied again at its place
// takes them into the ledger without changing the data file. The others
// are dropped when a later action writes its own.
#pragma once

#include "core/records.h"
#include "league/data_side.h"
#include "league/game_side.h"

namespace quorvel::league {

constexpr const char* k_message_suffix = "/m";

// Queues what this board's player did with the game's messages since the
// last round: messages written, messages taken back, the opponent's read.
void take_up_messages(DataSide& side, LeagueGame& game, const GameRecord& record);
// Applies a message, an unsend or a report of messages read.
Applied apply_message_action(DataSide& side, const Action& action);

} // namespace quorvel::league
