// The league as the sysop's tools show it beside the data file: which game
// records are league games (the game's id, its home board, the other board),
// and the league's players of every board. Empty for a board in no league.
#pragma once

#include <map>
#include <string>

#include <vector>

#include "league/ledger.h"
#include "tools/data_image.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

struct LeagueGameView {
    std::string id;
    std::string home;        // the tag of the challenged player's board
    std::string other_board; // "TAG (address)"
    std::string ended_by;    // why the league ended it drawn ("the board BETA left the league"), "" else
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

// The view of the league beside the data file of that image, which has the
// files of a hot journal's action rolled back as given.
LeagueView read_league_view(const std::string& directory, const DataImage& image,
                            const RolledBackFiles& rolled_back = {});
// The ledger beside the data file as the next start will find it, given the
// files that a hot journal's rollback puts back (LockedFile::rolled_back_files).
// "" or why it cannot be read.
std::string ledger_beside(const std::string& directory, const RolledBackFiles& rolled_back, league::Ledger& ledger);


} // namespace quorvel::tools
