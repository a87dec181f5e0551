// Notes on a game's chains.
#include "game/note_actions.h"

#include <algorithm>
#include <cstring>

#include "datafile/journal.h"
#include "datafile/store.h"
#include "game/game_record.h"

namespace quorvel::game {

int own_chain(const GameRecord& game, int user_number, bool message) {
    const bool red = side_of(game, user_number) == Side::red;
    if (message) return red ? k_messages_from_red : k_messages_from_black;
    return red ? k_reminders_of_red : k_reminders_of_black;
}

int add_note(GameRecord& game, int chain, const std::string& line) {
    datafile::ActionUnit action;
    const int tail = chain_tail(game.note_chains[chain]);
    NoteRecord note {};
    note.record_type = type_note;
    std::memset(note.text, '_', k_note_length);
    note.text[k_note_length] = '\0';
    std::memcpy(note.text, line.c_str(), std::min<std::size_t>(line.size(), k_note_length) + 1);
    note.text[k_note_length] = '\0';
    note.game_record = game.record_number;
    note.next_note = 0;
    note.chain_index = static_cast<std::int16_t>(chain);
    note.mark = 'M';
    set_filler(note, type_note);
    const int r = datafile::add_record(note);
    if (tail != 0) {
        NoteRecord last;
        datafile::read_record(tail, last);
        last.next_note = static_cast<std::int16_t>(r);
        datafile::write_record(tail, last);
    }
    if (game.note_chains[chain] == 0) {
        game.note_chains[chain] = static_cast<std::int16_t>(r);
        datafile::write_record(game.record_number, game);
    }
    return r;
}

void remove_note(GameRecord& game, int n, int previous) {
    datafile::ActionUnit action;
    NoteRecord note;
    datafile::read_record(n, note);
    for (auto& head : game.note_chains) {
        if (head != n) continue;
        head = note.next_note;
        datafile::write_record(game.record_number, game);
    }
    if (previous != 0) {
        NoteRecord before;
        datafile::read_record(previous, before);
        before.next_note = note.next_note;
        datafile::write_record(previous, before);
    }
    datafile::free_record(n);
}

bool read_note(int n, NoteRecord& note) {
    datafile::read_record(n, note);
    return note.record_type == type_note;
}

int chain_tail(int head) {
    int tail = 0;
    NoteRecord note;
    const std::int64_t limit = datafile::record_count();
    for (std::int64_t steps = 0; head != 0 && steps < limit && read_note(head, note); ++steps) {
        tail = head;
        head = note.next_note;
    }
    return tail;
}

} // namespace quorvel::game
