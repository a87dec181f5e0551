// Adding a note to one of a game's four chains (a player's reminder for
// himself or a message to the opponent, one line of at most 70 characters a
// record, at the end of its chain) and taking one out. Each changes the
// store's file inside one action of its own (Store::Action); nothing is shown.
#pragma once

#include <string>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::game {

// The player's own chain of reminders or of messages; whoever is not red
// counts as black.
int own_chain(const GameRecord& game, int user_number, bool message);

// Stores the line as the last note of the game's chain; returns its record.
int add_note(datafile::Store& store, GameRecord& game, int chain, const std::string& line);

// Takes note n out of its chain, `previous` being the note before it (0
// when it is the first), and releases it.
void remove_note(datafile::Store& store, GameRecord& game, int note, int previous);

// Reads note n; false when it is not a note (the chain is broken there).
bool read_note(datafile::Store& store, int n, NoteRecord& note);
// The last note of a chain from `head`, 0 when it is empty; a chain of a
// damaged file is followed up to its break.
int chain_tail(datafile::Store& store, int head);

} // namespace quorvel::game
