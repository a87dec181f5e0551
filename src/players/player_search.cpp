// find_player: the one way a player is picked.
#include "players/player_search.h"

#include <cstring>
#include <string_view>

#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

int find_player(int user_number, std::string_view name, PlayerRecord& found, std::string_view prompt, int mode) {
    if (user_number != 0) return datafile::find_player_by_number(visit_store(), user_number, found) ? 1 : 0;
    const std::string_view allowed = mode == 1 ? "YQ*N" : "YNQ";
    int result = 0;
    for (const PlayerRecord& record : visit_store().list<PlayerRecord>(type_player)) {
        if (!terminal::contains_ignore_case(std::string_view(record.name, strnlen(record.name, sizeof record.name)),
                                            name))
            continue;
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
