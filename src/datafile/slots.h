// A player's 24 slots, the expiry of closed games, and the making of a new
// game record, which takes over the record of an expired game in place.
#pragma once

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::datafile {

constexpr int k_seconds_per_day = 86400;

// Nonzero slots, games and challenges alike.
int count_used_slots(const PlayerRecord& player);
// The first slot holding 0, or -1 when all are in use.
int find_free_slot(const PlayerRecord& player);

// Reads game n, as a slot names it; a record of another kind ends the
// visit through the error log.
void read_game(Store& store, int n, GameRecord& game);

// True while the game must stay visible: it is not closed, or it was closed
// no more than `keep_days` (the header's) ago.
bool game_is_kept(const GameRecord& game, int keep_days);
// Closes game n and lets it expire at once.
void close_game(Store& store, int n);

// Stores a prepared game (type, players, started_time, to_move, board and
// filler set, all else 0): in the record of the first expired game of the
// game list, whose moves and notes are released and whose place and
// position number it takes, or else at the end of the list. Returns its
// record number.
int new_game_record(Store& store, GameRecord& game);

} // namespace quorvel::datafile
