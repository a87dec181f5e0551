// find_player: the one way a player is picked.
#include "players/player_search.h"

#include <cstring>
#include <string_view>

#include "core/letter_case.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

namespace {

// A name holds what was typed, or, for a player of another board of the
// league ("Bob Brown@BETA"), "part@TAG" is a part of his name and his tag.
bool name_matches(std::string_view name, std::string_view typed) {
    if (terminal::contains_ignore_case(name, typed)) return true;
    const std::size_t at = typed.rfind('@');
    const std::size_t name_at = name.rfind('@');
    return at != std::string_view::npos && name_at != std::string_view::npos &&
           same_ignoring_case(name.substr(name_at), typed.substr(at)) &&
           terminal::contains_ignore_case(name.substr(0, name_at), typed.substr(0, at));
}

} // namespace

int find_player(int user_number, std::string_view name, PlayerRecord& found, std::string_view prompt, int mode) {
    if (user_number != 0) return datafile::find_player_by_number(visit_store(), user_number, found) ? 1 : 0;
    const std::string_view allowed = mode == 1 ? "YQ*N" : "YNQ";
    int result = 0;
    for (const PlayerRecord& record : visit_store().list<PlayerRecord>(type_player)) {
        if (!name_matches(std::string_view(record.name, strnlen(record.name, sizeof record.name)), name)) continue;
        show_player_stats(record);
        terminal::show_prompt(prompt);
        char answer = terminal::get_choice(allowed);
        if (answer == 'Y') {
            found = record;
            return 1;
        }
        result = -1;
        if (answer == 'Q') break;
    }
    return result;
}

} // namespace quorvel::players
