// Game slots and the expiry of closed games.
#include "datafile/slots.h"

#include <cstdint>

#include "core/visit.h"
#include "datafile/error_log.h"
#include "datafile/store.h"
#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

// Releases a chain of records of one type, from `first` along the link that
// `next_of` reads; it stops at a record of another type (one released and
// reused since). Each step releases a record, so no chain runs for ever.
template <class Record, class Next>
void release_chain(int first, RecordType type, Next next_of) {
    for (int n = first; n != 0;) {
        Record record;
        read_record(n, record);
        // A released record has become type_free, so a chain that loops back on itself stops here
        // too.
        if (record.record_type != type) return;
        int next = next_of(record);
        free_record(n);
        n = next;
    }
}

void recycle(const GameRecord& old, int position, GameRecord& game) {
    release_chain<MoveRecord>(old.first_move_record, type_move,
                              [](const MoveRecord& m) { return m.next_move_record; });
    for (std::int16_t first_note : old.note_chains)
        release_chain<NoteRecord>(first_note, type_note, [](const NoteRecord& m) { return m.next_note; });

    game.record_number = old.record_number;
    game.record_type = type_game;
    // The links in `old` still hold after the releases: those relink only the move, note and free
    // lists. As the record number stays the same, neither the neighbours nor the header's head and
    // tail need a change.
    game.next_record = old.next_record;
    game.prev_record = old.prev_record;
    // write_record sets no time; only add_record does, and this path bypasses it.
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

void read_game(int n, GameRecord& game) {
    read_record(n, game);
    if (game.record_type != type_game) log_file_error(n, "Incorrect record type, game expected", &game);
}

bool game_is_kept(const GameRecord& game) {
    if (game.closed == 0) return true;
    // With keep_days 7 the limit is 604800 seconds: a game that ended exactly that long ago is
    // kept, one second more and it has expired.
    const std::int64_t elapsed = platform::os().wall_time() - static_cast<std::int64_t>(game.ended_time);
    const std::int64_t limit = static_cast<std::int64_t>(visit.file_header.keep_days) * k_seconds_per_day;
    return elapsed <= limit;
}

void close_game(int n) {
    GameRecord game;
    read_game(n, game);
    game.closed = 1;
    // Zero makes the elapsed time the whole wall time, far beyond a limit of 7 days. The record
    // stays in the game list until new_game_record takes it over.
    game.ended_time = 0;
    write_record(n, game);
}

int new_game_record(GameRecord& game) {
    int position = 0;
    ListWalk walk;
    for (int n = visit.file_header.list_head[type_game]; n != 0;) {
        GameRecord old;
        read_record(n, old);
        walk.step(n, &old);
        ++position;
        if (!game_is_kept(old)) {
            // The first expired game in list order is taken, not the one that ended longest ago.
            // If the third game has expired, the new one gets position 3.
            recycle(old, position, game);
            return write_record(n, game);
        }
        n = old.next_record;
    }
    // Reached only when every game is kept, so `position` is the list's length: three games give
    // number 4, an empty list gives 1.
    game.game_number = static_cast<std::int16_t>(position + 1);
    return add_record(game);
}

} // namespace quorvel::datafile
