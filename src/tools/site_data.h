// What the web site shows, read from an image of a data file without
// trusting it: the players, the games, and, for a damaged file, which part
// could not be read. A list or a move chain is read up to its first fault
// and kept as far as that. A game's moves are read one game at a time, as
// its page is made, so that the site's memory does not grow with them.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "tools/data_image.h"
#include "tools/game_positions.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

struct SiteGame {
    int number = 0;        // the position in the game list, as players name games
    int record_number = 0; // of the game record in the file
    GameRecord record {};
    // Filled by with_moves:
    std::vector<MoveEntry> moves; // as stored, up to a break in the chain
    GamePositions replayed;       // the positions the moves lead to, up to one the rules refuse
    std::vector<std::string> faults; // why the moves end early
    std::string ended_by; // why the league ended it drawn ("the board BETA left the league"), "" else
};

// A player of the league as the board's ledger knows him.
struct LeagueStanding {
    std::string id; // Name@TAG
    int won = 0, lost = 0, drawn = 0;
    double rating = 0;
};

struct SiteData {
    DataImage image;
    std::string league; // its name, "" for a board in no league
    std::vector<LeagueStanding> league_players;
    // The player list's records where they lie in the image: a board may
    // have tens of thousands, and a copy of them all would cost more than
    // the pages that use them. So SiteData is moved, never copied.
    std::vector<const PlayerRecord*> players;
    std::vector<SiteGame> games;     // without their moves
    std::vector<std::string> faults; // the parts that could not be read, the lists'
    std::string list_fault;          // where the game list breaks, "" when it does not

    SiteData() = default;
    SiteData(SiteData&&) = default;
    SiteData& operator=(SiteData&&) = default;
};

SiteData read_site_data(DataImage image);
// The league's players and why it ended games drawn, from the state and the
// ledger beside the file held.
void read_league_standings(const std::string& directory, const RolledBackFiles& rolled_back, SiteData& data);

// The game with its moves, their positions and the faults met on the way.
SiteGame with_moves(const DataImage& image, const SiteGame& game);

} // namespace quorvel::tools
