// The league's view from its state and the ledger.
#include "tools/league_view.h"

#include "league/boards.h"
#include "league/ledger.h"
#include "league/state.h"

namespace quorvel::tools {

LeagueView read_league_view(const std::string& directory, const DataImage& image) {
    LeagueView view;
    league::LeagueState state;
    league::Ledger ledger;
    if (!league::has_state(directory) || !league::load_state(directory, state).empty() ||
        !league::load_ledger(directory, ledger).empty())
        return view;
    view.league = state.league;
    view.board = league::board_text(state.self);
    for (const league::LeagueGame& game : ledger.games) {
        if (game.game == 0 || !image.holds(game.game) || image.type_of(game.game) != type_game ||
            image.record<GameRecord>(game.game).started_time != game.started)
            continue;
        view.games[game.game] = {game.id, game.home,
                                 league::board_text({game.remote_address, game.remote_board})};
    }
    for (const league::RosterEntry& entry : ledger.roster)
        view.players.push_back({entry.id, league::tag_of_id(entry.id), entry.address, entry.won, entry.lost,
                                entry.drawn, entry.rating});
    return view;
}

} // namespace quorvel::tools
