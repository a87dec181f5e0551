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
