// The upgrade of older data files, one action. Every read and write goes
// through the record store and its checks.
#include "datafile/upgrade.h"

#include <cstdint>
#include <cstring>


namespace quorvel::datafile {

namespace {

constexpr int k_version_with_pieces = 2;
constexpr int k_version_with_port = 13;

// Players written before pieces could be chosen get the standard ones.
void set_standard_pieces(Store& store) {
    const std::int64_t count = store.record_count();
    for (int i = 1; i < count; ++i) {
        PlayerRecord player;
        store.read(i, player);
        if (player.record_type != type_player) continue;
        std::memcpy(player.piece_chars, "OoXx", sizeof player.piece_chars);
        std::memcpy(player.team_identifiers, "    ", sizeof player.team_identifiers);
        store.write(i, player);
    }
}

} // namespace

// Every list from the records themselves, in ascending record order. A
// record of no list type (a sound file holds none) is left as it is, in no
// list: the store could not write it anyway.
void rebuild_lists(Store& store) {
    HeaderRecord& header = store.header();
    const std::int64_t count = store.record_count();
    header.next_record = 0;
    header.prev_record = 0;
    std::int16_t last_seen[k_type_count] = {};
    for (int t = 1; t < k_type_count; ++t) {
        header.list_head[t] = 0;
        header.list_tail[t] = 0;
    }
    for (int i = 1; i < count; ++i) {
        AnyRecord record;
        store.read(i, record);
        const int t = record.record_type;
        if (t <= type_header || t >= k_type_count) continue;
        record.next_record = 0;
        record.prev_record = last_seen[t];
        store.write(i, record);
        if (last_seen[t] != 0) {
            AnyRecord previous;
            store.read(last_seen[t], previous);
            previous.next_record = static_cast<std::int16_t>(i);
            store.write(last_seen[t], previous);
        }
        if (header.list_head[t] == 0) header.list_head[t] = static_cast<std::int16_t>(i);
        header.list_tail[t] = static_cast<std::int16_t>(i);
        last_seen[t] = static_cast<std::int16_t>(i);
    }
}

void renumber_games(Store& store) {
    std::int16_t number = 0;
    for (GameRecord game : store.list<GameRecord>(type_game)) {
        game.game_number = ++number;
        store.write(game.record_number, game);
    }
}

void upgrade_data_file(Store& store) {
    HeaderRecord& header = store.header();
    if (header.file_version == k_current_version && header.upgrade_pending == 0) return;
    Store::Action whole(store); // a file is upgraded all at once or not at all
    // The lists first: every record written afterwards passes the record
    // checks, whatever links an older release left in it.
    if (header.file_version < k_current_version) rebuild_lists(store);
    if (header.file_version < k_version_with_pieces) set_standard_pieces(store);
    if (header.file_version < k_version_with_port) {
        header.comm_base = 0;
        header.comm_irq = 0;
    }
    renumber_games(store);
    header.file_version = k_current_version;
    header.upgrade_pending = 0;
    store.write(0, header);
}

} // namespace quorvel::datafile
