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
        view.players.push_back({{"player", entry.id},
                                {"board", league::tag_of_id(entry.id)},
                                {"address", entry.address},
                                {"won", entry.won},
                                {"lost", entry.lost},
                                {"drawn", entry.drawn},
                                {"rating", entry.rating}});
    return view;
}

void add_league_game(const LeagueView& view, int n, nlohmann::ordered_json& item) {
    const auto found = view.games.find(n);
    if (found == view.games.end()) return;
    item["league"] = {{"game", found->second.id}, {"home", found->second.home}, {"other_board", found->second.other_board}};
}

nlohmann::ordered_json league_json(const LeagueView& view) {
    return {{"name", view.league}, {"board", view.board}, {"players", view.players}};
}

} // namespace quorvel::tools
