// The league as the sysop's tools show it beside the data file: which game
// records are league games (the game's id, its home board, the other board),
// and the league's players of every board. Empty for a board in no league.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/data_image.h"

namespace quorvel::tools {

struct LeagueGameView {
    std::string id;
    std::string home;        // the tag of the challenged player's board
    std::string other_board; // "TAG (address)"
};

struct LeagueView {
    std::string league;
    std::string board; // this board, "TAG (address)"
    std::map<int, LeagueGameView> games; // by game record
    nlohmann::ordered_json players = nlohmann::ordered_json::array();
};

LeagueView read_league_view(const std::string& directory, const DataImage& image);

// A dump's item of game record n gets its "league" part when it is a
// league game; the league's own section.
void add_league_game(const LeagueView& view, int n, nlohmann::ordered_json& item);
nlohmann::ordered_json league_json(const LeagueView& view);

} // namespace quorvel::tools
