// find_player_by_number: a walk of the player list.
#include "datafile/player_lookup.h"

#include "core/visit.h"
#include "datafile/store.h"

namespace quorvel::datafile {

bool find_player_by_number(int user_number, PlayerRecord& found) {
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

} // namespace quorvel::datafile
