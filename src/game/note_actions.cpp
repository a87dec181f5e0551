// Notes on a game's chains.
#include "game/note_actions.h"

#include <algorithm>
#include <cstring>

#include "datafile/store.h"
#include "game/game_record.h"

namespace quorvel::game {

int own_chain(const GameRecord& game, int user_number, bool message) {
    const bool red = side_of(game, user_number) == Side::red;
    if (message) return red ? k_messages_from_red : k_messages_from_black;
    return red ? k_reminders_of_red : k_reminders_of_black;
}

int add_note(datafile::Store& store, GameRecord& game, int chain, const std::string& line) {
    datafile::Store::Action action(store);
    // Found before the new note is added; 0 for an empty chain.
    const int tail = chain_tail(store, game.note_chains[chain]);
    NoteRecord note {};
    note.record_type = type_note;
    std::memset(note.text, '_', k_note_length);
    note.text[k_note_length] = '\0';
    // Copies one byte more than the text. For a short line that is its terminating null, with
    // underscores left after it; for a line over 70 characters it is the 71st character, which the
    // next statement overwrites with the null.
    std::memcpy(note.text, line.c_str(), std::min<std::size_t>(line.size(), k_note_length) + 1);
    note.text[k_note_length] = '\0';
    note.game_record = game.record_number;
    note.next_note = 0;
    note.chain_index = static_cast<std::int16_t>(chain);
    note.mark = 'M';
    set_filler(note, type_note);
    const int r = store.add(note);
    // The note is stored before anything links to it. The tail is read only now, so that the copy
    // written back is the one the file holds after the add.
    if (tail != 0) {
        NoteRecord last;
        store.read(tail, last);
        last.next_note = static_cast<std::int16_t>(r);
        store.write(tail, last);
    }
    if (game.note_chains[chain] == 0) {
        game.note_chains[chain] = static_cast<std::int16_t>(r);
        store.write(game.record_number, game);
    }
    return r;
}

void remove_note(datafile::Store& store, GameRecord& game, int n, int previous) {
    datafile::Store::Action action(store);
    NoteRecord note;
    store.read(n, note);
    // When n heads a chain, the head moves on to the note after it, or to 0 if n was the only one.
    for (auto& head : game.note_chains) {
        if (head != n) continue;
        head = note.next_note;
        store.write(game.record_number, game);
    }
    // `previous` must be the note that links to n, since its link is overwritten without a check;
    // any other note would lose what followed it.
    if (previous != 0) {
        NoteRecord before;
        store.read(previous, before);
        before.next_note = note.next_note;
        store.write(previous, before);
    }
    // Released last, when the links to it have been moved past it.
    store.free(n);
}

bool read_note(datafile::Store& store, int n, NoteRecord& note) {
    store.read(n, note);
    return note.record_type == type_note;
}

int chain_tail(datafile::Store& store, int head) {
    int tail = 0;
    NoteRecord note;
    // A chain without a loop cannot have more notes than the file has records, so this bound ends
    // the walk even when the links run in a circle.
    const std::int64_t limit = store.record_count();
    for (std::int64_t steps = 0; head != 0 && steps < limit && read_note(store, head, note); ++steps) {
        tail = head;
        head = note.next_note;
    }
    return tail;
}

} // namespace quorvel::game
