// Player records: a first-time caller's record and the statistics box. The
// name a board writes into chain.txt may hold any byte; the stored name,
// which other callers' screens show, keeps no control byte.
#include "players/player_records.h"

#include <cstring>
#include <string>

#include "core/format.h"
#include "datafile/activity_log.h"
#include "datafile/store.h"
#include "house/house_player.h"
#include "platform/platform.h"
#include "session/visit.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

namespace {

// Builds the first-time caller's record from the door information, stores it and marks the visit
// as a new player's, and shows the figures of whichever player it is given. The caller's record
// lives twice, in visit.caller_record and in the store. reload_caller_record overwrites the memory
// copy, so a change not yet written is lost there.
constexpr std::size_t k_name_length = 30;
constexpr std::int16_t k_new_blink_delay = 15;

// A slot of 0 is free and counts for neither kind; the mark bit parts challenges from games. With
// one plain slot, two marked ones and the rest 0, the result is 1 for games and 2 for challenges.
int games_held(const PlayerRecord& player, bool challenges) {
    int count = 0;
    for (std::uint16_t slot : player.slots)
        if (slot != 0 && ((slot & k_challenge_mark) != 0) == challenges) ++count;
    return count;
}

} // namespace

void create_player() {
    PlayerRecord& record = visit.caller_record;
    // Must come before the fields are set: the name is copied below without a terminator and
    // relies on these zeros to end it.
    std::memset(&record, 0, sizeof record);
    record.record_type = type_player;
    record.last_on = static_cast<StoredTime>(platform::os().wall_time());
    // Five bytes take the four characters and the closing zero.
    std::memcpy(record.piece_chars, "OoXx", 5);
    std::memcpy(record.team_identifiers, "    ", 5);
    // A plain assignment, so the other options start clear: colour display, and open to
    // challenges.
    record.option_bits = k_show_captured;
    record.user_number = visit.door.user_number;
    record.blink_delay = k_new_blink_delay;
    const std::string name = terminal::printable({visit.door.user_name, strnlen(visit.door.user_name, k_name_length)});
    std::memcpy(record.name, name.data(), name.size());
    set_filler(record, type_player);
    visit_store().add(record);
    visit_store().log("player created");
    visit.new_player = true;
}

void reload_caller_record() { visit_store().read(visit.caller_record.record_number, visit.caller_record); }

void show_player_stats(const PlayerRecord& player) {
    using terminal::add_text_line;
    add_text_line(std::string(player.name, strnlen(player.name, sizeof player.name)), true);
    add_text_line("", false);
    add_text_line(format("Games won  : %d", player.games_won), false);
    add_text_line(format("Games lost : %d", player.games_lost), false);
    add_text_line(format("Draws      : %d", player.games_drawn), false);
    terminal::Date last_on = terminal::unpack_date(player.last_on);
    add_text_line(format("Last on    : %02d/%02d/%02d", last_on.month, last_on.day, last_on.year), false);
    if (house::is_house(player)) add_text_line(format("Level      : %d", house::level_of(player)), false);
    // delete_player turns this on around its search, so the sysop sees what a candidate still
    // holds before answering.
    if (visit.show_slot_counts) {
        add_text_line(format("Games      : %d", games_held(player, false)), false);
        add_text_line(format("Challenges : %d", games_held(player, true)), false);
    }
    terminal::show_text_lines(false);
}

} // namespace quorvel::players
