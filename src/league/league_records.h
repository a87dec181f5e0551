// What the game side reads and changes of the data file beyond the game's
// own actions: the records of players of other boards, a game's position
// as the packets carry it, and the taking back of a game's last action
// when the home board's order overrules it (an end, a move).
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::league {

// The player record of user number n; false when there is none.
bool player_record(datafile::Store& store, int user_number, PlayerRecord& player);
// A record for a player of another board, user number `user_number`
// (-2 and below), named "Name@TAG" (cut to the record's 30 characters).
void add_remote_player(datafile::Store& store, int user_number, const std::string& id);

// The game's position: the side to move and the 32 dark squares from
// square 1, each '.', 'b', 'B', 'r' or 'R': "B:bbbbbbbbbbbb........rrrrrrrrrrrr".
std::string position_text(const GameRecord& game);
// The position a game starts from, black to move.
std::string start_position_text();
// The position after each of the game's stored moves, from the start.
std::vector<std::string> positions_after_moves(datafile::Store& store, const GameRecord& game);

// Takes back the end of a game: the result, both players' figures, and the
// game in both players' slots again.
void undo_end(datafile::Store& store, GameRecord& game);
// Takes back the game's last move (and the end it made).
void undo_last_move(datafile::Store& store, GameRecord& game);

} // namespace quorvel::league
