// The league as the sysop's tools show it beside the data file: which game
// records are league games (the game's id, its home board, the other board),
// and the league's players of every board. Empty for a board in no league.
#pragma once

#include <map>
#include <string>

#include <vector>

#include "tools/data_image.h"

namespace quorvel::tools {

struct LeagueGameView {
    std::string id;
    std::string home;        // the tag of the challenged player's board
    std::string other_board; // "TAG (address)"
};

struct LeaguePlayerView {
    std::string player; // Name@TAG
    std::string board;  // TAG
    std::string address;
    int won = 0, lost = 0, drawn = 0;
    double rating = 0;
};

struct LeagueView {
    std::string league;
    std::string board; // this board, "TAG (address)"
    std::map<int, LeagueGameView> games; // by game record
    std::vector<LeaguePlayerView> players;
};

LeagueView read_league_view(const std::string& directory, const DataImage& image);


} // namespace quorvel::tools
