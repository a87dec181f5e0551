// Lookups by user number: walks of the player list, stopped as soon as
// everything asked for is found.
#include "datafile/player_lookup.h"

#include <cstring>

namespace quorvel::datafile {

namespace {

std::string name_of(const PlayerRecord& player) { return std::string(player.name, strnlen(player.name, sizeof player.name)); }

} // namespace

bool find_player_by_number(Store& store, int user_number, PlayerRecord& found) {
    if (user_number == 0) return false;
    for (const PlayerRecord& record : store.list<PlayerRecord>(type_player)) {
        if (record.user_number != user_number) continue;
        found = record;
        return true;
    }
    return false;
}

std::vector<std::string> player_names(Store& store, const std::vector<int>& user_numbers, const PlayerRecord& known) {
    std::vector<std::string> names(user_numbers.size());
    std::vector<bool> found(user_numbers.size(), false);
    std::size_t unknown = 0;
    for (std::size_t i = 0; i < user_numbers.size(); ++i) {
        if (user_numbers[i] == 0) {
            found[i] = true;
        } else if (known.record_type == type_player && known.user_number == user_numbers[i]) {
            names[i] = name_of(known);
            found[i] = true;
        } else {
            ++unknown;
        }
    }
    if (unknown == 0) return names;
    for (const PlayerRecord& record : store.list<PlayerRecord>(type_player)) {
        for (std::size_t i = 0; i < user_numbers.size(); ++i) {
            if (found[i] || user_numbers[i] != record.user_number) continue;
            names[i] = name_of(record);
            found[i] = true;
            --unknown;
        }
        if (unknown == 0) break;
    }
    return names;
}

} // namespace quorvel::datafile
