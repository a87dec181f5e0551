// The league's view from its state and the ledger.
#include "tools/league_view.h"

#include "league/boards.h"
#include "league/ledger.h"
#include "league/state.h"

namespace quorvel::tools {

// Matches the league's state and ledger with the game records of a data file image.
// read_league_view() loads the state, then gets the ledger through ledger_beside(), which takes
// the content a rollback would restore, if there is one, over the file on disk. If either cannot
// be read, the view stays empty and no error is given.
std::string ledger_beside(const std::string& directory, const RolledBackFiles& rolled_back, league::Ledger& ledger) {
    const auto old = rolled_back.find(league::k_ledger_name);
    if (old == rolled_back.end()) return league::load_ledger(directory, ledger);
    ledger = league::Ledger {};
    // Listed for rollback but without content, so the ledger is left empty.
    if (!old->second) return "";
    return league::parse_ledger(directory + league::k_ledger_name, *old->second, ledger);
}

LeagueView read_league_view(const std::string& directory, const DataImage& image, const RolledBackFiles& rolled_back) {
    LeagueView view;
    league::LeagueState state;
    league::Ledger ledger;
    if (!league::has_state(directory) || !league::load_state(directory, state).empty() ||
        !ledger_beside(directory, rolled_back, ledger).empty())
        return view;
    view.league = state.league;
    view.board = league::board_text(state.self);
    for (const league::LeagueGame& game : ledger.games) {
        // The start time must match too: a record number alone could by now belong to a different
        // game.
        if (game.game == 0 || !image.holds(game.game) || image.type_of(game.game) != type_game ||
            image.record<GameRecord>(game.game).started_time != game.started)
            continue;
        view.games[game.game] = {game.id, game.home, league::board_text({game.remote_address, game.remote_board}),
                                 game.ended_by};
    }
    for (const league::RosterEntry& entry : ledger.roster)
        view.players.push_back({entry.id, league::tag_of_id(entry.id), entry.address, entry.won, entry.lost,
                                entry.drawn, entry.rating});
    return view;
}

} // namespace quorvel::tools
