// find_player: the one way a player is picked.
#include "terminal/player_search.h"

#include <cstring>
#include <string_view>

#include "datafile/store.h"
#include "main/visit.h"
#include "players/player_records.h"
#include "terminal/line_entry.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"

namespace quorvel::terminal {

// Walks the player list through visit.lookup_record, overwritten at each step, and copies the pick
// into found. A nonzero user_number takes the first exact match without asking, and the name,
// prompt and mode have no effect. Otherwise the matching names are offered one by one until Y or
// Q.
int find_player(int user_number, std::string_view name, PlayerRecord& found, std::string_view prompt, int mode) {
    const std::string_view allowed = mode == 1 ? "YQ*N" : "YNQ";
    PlayerRecord& record = visit.lookup_record;
    datafile::ListWalk walk;
    int result = 0;
    for (int n = visit.file_header.list_head[type_player]; n != 0; n = record.next_record) {
        datafile::read_record(n, record);
        walk.step(n, &record);
        if (user_number != 0) {
            if (record.user_number != user_number) continue;
            found = record;
            return 1;
        }
        if (!contains_ignore_case(std::string_view(record.name, strnlen(record.name, sizeof record.name)), name))
            continue;
        players::show_player_stats(record);
        show_prompt(prompt);
        char answer = get_choice(allowed);
        if (answer == 'Y') {
            found = record;
            return 1;
        }
        // A match was shown but not accepted: the final result is -1 unless a later one is taken,
        // while 0 means nobody matched.
        result = -1;
        if (answer == 'Q') break;
    }
    return result;
}

} // namespace quorvel::terminal
