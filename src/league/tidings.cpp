// Tidings read from the ledger, and taken out of it once shown; the quiet
// note says at less cost that a player has none.
#include "league/tidings.h"

#include <algorithm>

#include "league/ledger.h"
#include "league/quiet.h"
#include "league/state.h"

namespace quorvel::league {

namespace {

// Only the name part of each id is compared, so the same name under another tag also counts as
// noted; that costs a ledger read, where the full id decides.
bool none_noted(const QuietNote& note, const std::string& name) {
    return std::none_of(note.tidings.begin(), note.tidings.end(),
                        [&](const std::string& id) { return name_of_id(id) == name; });
}

// A board without state, or a state or ledger that fails to load, gives the same empty list as a
// player without tidings.
std::vector<std::string> ledger_tidings(const std::string& directory, const std::string& name, bool take) {
    if (!has_state(directory)) return {};
    LeagueState state;
    Ledger ledger;
    if (!load_state(directory, state).empty() || !load_ledger(directory, ledger).empty()) return {};
    // The ledger's key joins the name with this board's own tag, which is why the state is loaded
    // first.
    const auto found = ledger.tidings.find(player_id(name, state.self.tag));
    if (found == ledger.tidings.end()) return {};
    // Copied before the erase below, which destroys the list that found points to.
    std::vector<std::string> tidings = found->second;
    if (take) {
        ledger.tidings.erase(found);
        save_ledger(directory, ledger);
    }
    return tidings;
}

} // namespace

std::vector<std::string> tidings_for(const std::string& directory, const std::string& name, bool take) {
    // A missing note proves nothing, so the ledger is read then too.
    if (const std::optional<QuietNote> note = standing_note(directory); note && none_noted(*note, name)) return {};
    return ledger_tidings(directory, name, take);
}

std::vector<std::string> tidings_after(const RoundResult& round, const std::string& directory, const std::string& name,
                                       bool take) {
    // A round that threw comes here with in_league set and no quiet note, and so goes on to the
    // ledger.
    if (!round.in_league || (round.quiet && none_noted(*round.quiet, name))) return {};
    return ledger_tidings(directory, name, take);
}

} // namespace quorvel::league
