// Lookups by user number: walks of the player list, stopped as soon as
// the player asked for is found, and going on from there for the next
// one; a player met on the way is read again by his record number, once
// the record is seen still to hold him.
#include "datafile/player_lookup.h"

#include <cstring>

namespace quorvel::datafile {

namespace {

// The length is bounded by the field's size, so a name that fills the whole array without a NUL is
// still copied whole.
std::string name_of(const PlayerRecord& player) { return std::string(player.name, strnlen(player.name, sizeof player.name)); }

constexpr int k_user_numbers = 65536;
constexpr int k_lowest_user_number = -32768;

// Where the record of the user number is kept; a number no record can
// hold has no place.
std::int16_t* place_of(PlayersSeen& seen, int user_number) {
    const int index = user_number - k_lowest_user_number;
    if (index < 0 || index >= k_user_numbers) return nullptr;
    if (seen.records.empty()) seen.records.assign(k_user_numbers, 0);
    return &seen.records[static_cast<std::size_t>(index)];
}

// Record n, read when the file (as the action sees it) holds it, is still
// a player of the number.
bool still_holds(Store& store, int n, int user_number, PlayerRecord& record) {
    if (n <= 0 || n >= store.record_count()) return false;
    store.read(n, record);
    return record.record_type == type_player && record.user_number == user_number;
}

// Reads the player with the number into `record`: the record met before
// when it still holds him, else the walk goes on from where the last one
// stopped, or from the head when that record is no longer the player it
// was. 0 when the list has no such player.
int player_record(Store& store, int user_number, PlayerRecord& record) {
    PlayersSeen& seen = store.players_seen;
    if (const std::int16_t* met = place_of(seen, user_number); met && *met != 0) {
        if (still_holds(store, *met, user_number, record)) return *met;
        seen = PlayersSeen {};
    }
    int n = store.header().list_head[type_player];
    if (seen.last != 0) {
        if (still_holds(store, seen.last, seen.last_user_number, record))
            n = record.next_record;
        else
            seen = PlayersSeen {};
    }
    ListWalk walk(store);
    for (; n != 0; n = record.next_record) {
        store.read(n, record);
        walk.step(n, &record);
        std::int16_t* place = place_of(seen, record.user_number);
        if (*place == 0) *place = static_cast<std::int16_t>(n);
        seen.last = n;
        seen.last_user_number = record.user_number;
        if (record.user_number == user_number) return n;
    }
    return 0;
}

} // namespace

bool find_player_by_number(Store& store, int user_number, PlayerRecord& found) {
    if (user_number == 0) return false;
    PlayerRecord record;
    if (player_record(store, user_number, record) == 0) return false;
    found = record;
    return true;
}

std::vector<std::string> player_names(Store& store, const std::vector<int>& user_numbers, const PlayerRecord& known) {
    std::vector<std::string> names(user_numbers.size());
    PlayerRecord record;
    for (std::size_t i = 0; i < user_numbers.size(); ++i) {
        if (user_numbers[i] == 0) continue;
        if (known.record_type == type_player && known.user_number == user_numbers[i])
            names[i] = name_of(known);
        else if (player_record(store, user_numbers[i], record) != 0)
            names[i] = name_of(record);
    }
    return names;
}

} // namespace quorvel::datafile
