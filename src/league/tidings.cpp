// Tidings read from the ledger, and taken out of it once shown.
#include "league/tidings.h"

#include "league/ledger.h"
#include "league/state.h"

namespace quorvel::league {

std::vector<std::string> tidings_for(const std::string& directory, const std::string& name, bool take) {
    if (!has_state(directory)) return {};
    LeagueState state;
    Ledger ledger;
    if (!load_state(directory, state).empty() || !load_ledger(directory, ledger).empty()) return {};
    const auto found = ledger.tidings.find(player_id(name, state.self.tag));
    if (found == ledger.tidings.end()) return {};
    std::vector<std::string> tidings = found->second;
    if (take) {
        ledger.tidings.erase(found);
        save_ledger(directory, ledger);
    }
    return tidings;
}

} // namespace quorvel::league
