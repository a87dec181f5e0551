// Lookups by user number: walks of the player list, stopped as soon as
// the player asked for is found, and going on from there for the next
// one, so that a visit walks the list once at most; a player met on the
// way is read again by his record number.
#include "datafile/player_lookup.h"

#include <cstring>

#include "core/visit.h"
#include "datafile/store.h"

namespace quorvel::datafile {

namespace {

std::string name_of(const PlayerRecord& player) { return std::string(player.name, strnlen(player.name, sizeof player.name)); }

// Reads the player with the number into `record`: the record met before
// when it still holds him, else the walk goes on from where the last one
// stopped, or from the head when that record is no longer the player it
// was. 0 when the list has no such player.
void forget(PlayersSeen& seen) {
    seen = PlayersSeen {};
    seen.data_file = visit.data_file;
}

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

int player_record(int user_number, PlayerRecord& record) {
    PlayersSeen& seen = visit.players_seen;
    if (seen.data_file != visit.data_file) forget(seen);
    if (const std::int16_t* met = place_of(seen, user_number); met && *met != 0) {
        const int n = *met;
        read_record(n, record);
        if (record.record_type == type_player && record.user_number == user_number) return n;
        forget(seen);
    }
    int n = visit.file_header.list_head[type_player];
    if (seen.last != 0) {
        read_record(seen.last, record);
        if (record.record_type == type_player && record.user_number == seen.last_user_number)
            n = record.next_record;
        else
            forget(seen);
    }
    ListWalk walk;
    for (; n != 0; n = record.next_record) {
        read_record(n, record);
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

bool find_player_by_number(int user_number, PlayerRecord& found) {
    if (user_number == 0) return false;
    PlayerRecord record;
    if (player_record(user_number, record) == 0) return false;
    found = record;
    return true;
}

std::vector<std::string> player_names(const std::vector<int>& user_numbers) {
    std::vector<std::string> names(user_numbers.size());
    const PlayerRecord& caller = visit.caller_record;
    PlayerRecord record;
    for (std::size_t i = 0; i < user_numbers.size(); ++i) {
        if (user_numbers[i] == 0) continue;
        if (caller.record_type == type_player && caller.user_number == user_numbers[i])
            names[i] = name_of(caller);
        else if (player_record(user_numbers[i], record) != 0)
            names[i] = name_of(record);
    }
    return names;
}

} // namespace quorvel::datafile
