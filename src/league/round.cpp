// The round: the game side's action is open from the handing out to the
// commit, and dropped when anything between throws. A round that the quiet
// note (league/quiet.h) shows to have nothing to do ends before it begins,
// unless its caller asks for a full one.
#include "league/round.h"

#include <utility>

#include "league/quiet.h"

namespace quorvel::league {

RoundResult league_round(datafile::Store& store, const std::string& directory, std::int64_t now,
                         Quiet quiet, const std::function<std::string(DataSide&)>& also) {
    RoundResult result;
    if (quiet == Quiet::trusted) {
        std::optional<QuietNote> note = standing_note(directory);
        if (note && nothing_to_do(directory, *note, store.change_count(), now)) {
            result.in_league = true;
            result.quiet = std::move(note);
            return result;
        }
    }
    if (!has_state(directory)) return result;
    result.in_league = true;
    LeagueState state;
    result.fault = load_state(directory, state);
    if (!result.fault.empty()) return result;
    DataSide side {store, directory, state, {}, now, {}, {}, {}};
    side.unit.emplace(store); // a throw unwinds it, and the round's writes fall
    store.count_changes();
    result.fault = hand_out(side);
    if (result.fault.empty() && also) result.fault = also(side);
    if (!result.fault.empty()) {
        store.abandon();
        return result;
    }
    GameSide game = data_game_side(side);
    result.report = sync(directory, state, game, now);
    if (result.report.problems.empty())
        result.quiet = note_round(directory, state, side.ledger, store.change_count());
    else
        forget_quiet(directory);
    return result;
}

} // namespace quorvel::league
