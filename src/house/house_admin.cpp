// Adding, changing and removing the house player.
#include "house/house_admin.h"

#include <cstring>
#include <string_view>

#include "core/letter_case.h"
#include "datafile/activity_log.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/player_removal.h"
#include "house/house_player.h"
#include "platform/platform.h"

namespace quorvel::house {

namespace {

// Adding and changing take one path: the house is looked up, the new values are checked, and only
// then is an action opened, the record stored and the change logged. A refusal thus returns before
// anything is written. Removal resigns the house's games first and leaves the rest to
// game::remove_player.
constexpr std::size_t k_name_length = 30;

// Another player (a caller) goes by the name, in any letter case.
bool name_is_taken(datafile::Store& store, const std::string& name) {
    // The house itself is passed over, so it may be given its own name again, or the same name in
    // other letter case.
    for (const PlayerRecord& player : store.list<PlayerRecord>(type_player))
        if (!is_house(player) &&
            same_ignoring_case(std::string_view(player.name, strnlen(player.name, sizeof player.name)), name))
            return true;
    return false;
}

bool is_valid_level(int level) { return level >= k_lowest_level && level <= k_highest_level; }

// Clearing the whole field leaves nothing of a longer old name behind a shorter one. The length is
// not checked here: the name must have passed is_valid_name.
void set_name(PlayerRecord& house, const std::string& name) {
    std::memset(house.name, 0, sizeof house.name);
    std::memcpy(house.name, name.data(), name.size());
}

} // namespace

bool is_valid_name(const std::string& name) {
    if (name.empty() || name.size() > k_name_length || name.front() == ' ' || name.back() == ' ') return false;
    // Bytes above 126 are refused whether char is signed or not: as negative values they fall
    // below 32.
    for (char c : name)
        if (c < 32 || c > 126) return false;
    return true;
}

AdminOutcome add_house(datafile::Store& store, const std::string& name, int level) {
    PlayerRecord house {};
    if (find_house(store, house)) return AdminOutcome::already_there;
    if (!is_valid_name(name)) return AdminOutcome::bad_name;
    if (!is_valid_level(level)) return AdminOutcome::bad_level;
    if (name_is_taken(store, name)) return AdminOutcome::name_taken;
    house = PlayerRecord {};
    house.record_type = type_player;
    house.user_number = k_house_user_number;
    house.last_on = static_cast<StoredTime>(platform::os().wall_time());
    std::memcpy(house.piece_chars, "OoXx", 5);
    std::memcpy(house.team_identifiers, "    ", 5);
    set_name(house, name);
    set_level(house, level);
    set_filler(house, type_player);
    datafile::Store::Action action(store);
    store.add(house);
    datafile::log_player_event(store, "house player added, level " + std::to_string(level) + ":", house.user_number,
                               house.name);
    return AdminOutcome::done;
}

AdminOutcome set_house(datafile::Store& store, const std::optional<std::string>& name, std::optional<int> level) {
    PlayerRecord house;
    if (!find_house(store, house)) return AdminOutcome::no_house;
    // Both values are checked before either is set, so a good name with a bad level changes
    // nothing. With neither given, the record is still written back and logged.
    if (name && !is_valid_name(*name)) return AdminOutcome::bad_name;
    if (level && !is_valid_level(*level)) return AdminOutcome::bad_level;
    if (name && name_is_taken(store, *name)) return AdminOutcome::name_taken;
    if (name) set_name(house, *name);
    if (level) set_level(house, *level);
    datafile::Store::Action action(store);
    store.write(house.record_number, house);
    datafile::log_player_event(store, "house player set to level " + std::to_string(level_of(house)) + ":",
                               house.user_number, house.name);
    return AdminOutcome::done;
}

Removal remove_house(datafile::Store& store) {
    Removal removal;
    PlayerRecord house;
    if (!find_house(store, house)) return removal;
    // Spans the resignations and remove_player, which opens an action of its own inside this one.
    datafile::Store::Action whole(store);
    const PlayerRecord held = house; // resigning frees the house's slots as it goes
    for (const std::uint16_t slot : held.slots) {
        if (slot & k_challenge_mark) ++removal.challenges_withdrawn;
        if (!game::holds_game(slot)) continue;
        GameRecord game;
        datafile::read_game(store, slot, game);
        // Only a resignation that went through is counted; remove_player deals with whatever the
        // slots still hold.
        if (game::resign(store, game, house) == game::EndOutcome::done) ++removal.games_resigned;
    }
    game::remove_player(store, house);
    removal.outcome = AdminOutcome::done;
    return removal;
}

} // namespace quorvel::house
