// What goes out: actions queued on the link they travel on, the files of
// the packets due (new ones, those unacknowledged for a day, an
// acknowledgement alone when nothing else goes and one is owed), and the
// writing of those files once the state that names them stands.
#pragma once

#include <cstdint>
#include <string>

#include "league/state.h"

namespace quorvel::league {

// A packet not acknowledged within this time is sent again.
constexpr std::int64_t k_resend_seconds = 24 * 60 * 60;

// Queues an action of this board's on the link towards its destination:
// the destination's own link on the hub, the hub's on a member. An action
// whose number is not past the highest queued of that game from that origin
// was queued before and is let be: so the game side may hand the league its
// actions again (after a crash between its data file and the state, say)
// and each goes once. The number is the action's place in the game, or
// the serial the game side gives it (league/ledger.h). "" when queued
// (now or before), else why it cannot go.
std::string queue_action(LeagueState& state, const Action& action, std::int64_t number);
std::string queue_action(LeagueState& state, const Action& action);
// The hub's passing on of another board's action, which the link it came
// on delivers once, by its sequence: it is queued whatever its place.
std::string pass_on(LeagueState& state, const Action& action);

// Turns what is due on every link into files to write (state.files), each
// named from the board's counter and carrying the link's latest
// acknowledgement. Returns how many.
int prepare_outgoing(LeagueState& state, std::int64_t now);

// Writes state.files (each under its name with a dot before it, synced,
// then renamed; then each folder's names synced once) and adds state.notes
// to quorvel.er1 in the program's directory; what was done leaves the
// lists. "" when all was done, else what failed, which stays for the next
// time.
std::string do_chores(const std::string& directory, LeagueState& state);

// A folder's path and a name in it.
std::string path_in(const std::string& folder, const std::string& name);

} // namespace quorvel::league
