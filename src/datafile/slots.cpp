// Game slots and the expiry of closed games.
#include "datafile/slots.h"

#include <cstdint>

#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

// Releases a chain of records of one type, from `first` along the link that
// `next_of` reads; it stops at a record of another type (one released and
// reused since). Each step releases a record, so no chain runs for ever.
template <class Record, class Next>
void release_chain(Store& store, int first, RecordType type, Next next_of) {
    // A head of 0 is an empty chain and releases nothing. A chain that loops back meets a record
    // that is type_free by then, and the type test ends the walk.
    for (int n = first; n != 0;) {
        Record record;
        store.read(n, record);
        if (record.record_type != type) return;
        // The link is taken before free() turns the stored record's next_record into a link of the
        // free list.
        int next = next_of(record);
        store.free(n);
        n = next;
    }
}

void recycle(Store& store, const GameRecord& old, int position, GameRecord& game) {
    release_chain<MoveRecord>(store, old.first_move_record, type_move,
                              [](const MoveRecord& m) { return m.next_move_record; });
    for (std::int16_t first_note : old.note_chains)
        release_chain<NoteRecord>(store, first_note, type_note, [](const NoteRecord& m) { return m.next_note; });

    // Keeping the number and both links leaves the game list as it is, so neither the neighbours
    // nor the header need a write.
    game.record_number = old.record_number;
    game.record_type = type_game;
    game.next_record = old.next_record;
    game.prev_record = old.prev_record;
    // add() stamps a new record itself; this one goes through write(), so the stamp is set here.
    game.stamp_time = static_cast<StoredTime>(platform::os().wall_time());
    game.first_move_record = 0;
    game.closed = 0;
    game.reserved_20 = 0;
    game.move_count = 0;
    game.result = 0;
    for (auto& chain : game.note_chains) chain = 0;
    game.draw_state = 0;
    game.ended_time = 0;
    game.game_number = static_cast<std::int16_t>(position);
}

} // namespace

int count_used_slots(const PlayerRecord& player) {
    int used = 0;
    for (std::uint16_t slot : player.slots)
        if (slot != 0) ++used;
    return used;
}

int find_free_slot(const PlayerRecord& player) {
    for (int i = 0; i < k_slot_count; ++i)
        if (player.slots[i] == 0) return i;
    return -1;
}

void read_game(Store& store, int n, GameRecord& game) {
    store.read(n, game);
    if (game.record_type != type_game) store.file_error(n, "Incorrect record type, game expected", &game);
}

// With keep_days 7 the limit is 604800 seconds: a game that ended exactly that long ago is kept,
// one second more and it has expired.
bool game_is_kept(const GameRecord& game, int keep_days) {
    if (game.closed == 0) return true;
    const std::int64_t elapsed = platform::os().wall_time() - static_cast<std::int64_t>(game.ended_time);
    const std::int64_t limit = static_cast<std::int64_t>(keep_days) * k_seconds_per_day;
    return elapsed <= limit;
}

void close_game(Store& store, int n) {
    GameRecord game;
    read_game(store, n, game);
    game.closed = 1;
    // With 0 the elapsed time in game_is_kept() is the whole clock value, far past a limit of
    // days.
    game.ended_time = 0;
    store.write(n, game);
}

int new_game_record(Store& store, GameRecord& game) {
    int position = 0;
    for (const GameRecord& old : store.list<GameRecord>(type_game)) {
        // Positions count from 1: an expired third game hands on number 3, while five kept games
        // make the new one number 6.
        ++position;
        if (!game_is_kept(old, store.header().keep_days)) {
            recycle(store, old, position, game);
            return store.write(old.record_number, game);
        }
    }
    game.game_number = static_cast<std::int16_t>(position + 1);
    return store.add(game);
}

} // namespace quorvel::datafile
