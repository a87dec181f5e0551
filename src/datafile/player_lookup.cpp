// Lookups by user number: walks of the player list, stopped as soon as
// everything asked for is found.
#include "datafile/player_lookup.h"

#include <cstring>

#include "core/visit.h"
#include "datafile/store.h"

namespace quorvel::datafile {

namespace {

// The length is bounded by the field's size, so a name that fills the whole array without a NUL is
// still copied whole.
std::string name_of(const PlayerRecord& player) { return std::string(player.name, strnlen(player.name, sizeof player.name)); }

} // namespace

bool find_player_by_number(int user_number, PlayerRecord& found) {
    if (user_number == 0) return false;
    // Every record read lands in this shared visit record, also when the search fails; `found`
    // changes only on a match.
    PlayerRecord& record = visit.lookup_record;
    ListWalk walk;
    for (int n = visit.file_header.list_head[type_player]; n != 0; n = record.next_record) {
        read_record(n, record);
        walk.step(n, &record);
        if (record.user_number != user_number) continue;
        found = record;
        return true;
    }
    return false;
}

std::vector<std::string> player_names(const std::vector<int>& user_numbers) {
    std::vector<std::string> names(user_numbers.size());
    std::vector<bool> known(user_numbers.size(), false);
    // Counts entries, not distinct numbers. With {7, 0, 7} and caller 3 it reaches 2, and the one
    // record of player 7 later fills both places and brings it to 0, which ends the walk.
    std::size_t unknown = 0;
    const PlayerRecord& caller = visit.caller_record;
    for (std::size_t i = 0; i < user_numbers.size(); ++i) {
        if (user_numbers[i] == 0) {
            known[i] = true;
        } else if (caller.record_type == type_player && caller.user_number == user_numbers[i]) {
            names[i] = name_of(caller);
            known[i] = true;
        } else {
            ++unknown;
        }
    }
    // A local record, so this walk leaves the visit's lookup_record as it was.
    PlayerRecord record;
    ListWalk walk;
    for (int n = visit.file_header.list_head[type_player]; n != 0 && unknown > 0; n = record.next_record) {
        read_record(n, record);
        // Counts the steps, so a list that loops back on itself ends in a file error.
        walk.step(n, &record);
        for (std::size_t i = 0; i < user_numbers.size(); ++i) {
            if (known[i] || user_numbers[i] != record.user_number) continue;
            names[i] = name_of(record);
            known[i] = true;
            --unknown;
        }
    }
    return names;
}

} // namespace quorvel::datafile
