// The pages of the games site: index.html with the standings, the running
// and the finished games, and one page for each game with its board, its
// moves and the positions that the page's script steps through.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/site_data.h"
#include "tools/tool_output.h"

namespace quorvel::tools {

// The names of the games' players by user number, from the player list,
// escaped; a player whose record is gone is named so.
class SiteNames {
public:
    explicit SiteNames(const SiteData& data);
    std::string operator()(int user_number) const;

private:
    std::map<std::int16_t, std::string> names_;
};

// The standings of index.html in their order: one point a win, half a
// point a draw. Made apart from the page, in two parts that may be made at
// once, so that this can be done while the games' pages are made.
struct Standing {
    const PlayerRecord* player; // one of the SiteData's players
    std::size_t place = 0;      // the player's there
    int running = 0;            // games being played
    int score_halves = 0;
    int games_lost = 0; // the player's, beside the score: the ranking compares them
    int rank = 0;
};
struct Standings {
    std::vector<Standing> rows;
    // The local date of each player's last visit, by place, "" for none:
    // reckoned apart, as the local time is reckoned under a lock that would
    // hold up the threads that make the rows.
    std::vector<std::string> last_on;
};
void rank_players(const SiteData& data, Standings& standings);
void date_last_visits(const SiteData& data, Standings& standings);

// `now` (seconds since 1970) is when the site is made: the days since a
// game's last move count to it.
// index.html, with the faults met in the whole file, put piece by piece:
// with many players it runs to megabytes.
void index_page(const SiteData& data, const Standings& standings, const SiteNames& names,
                const std::vector<std::string>& faults,
                std::int64_t now, ToolOutput& page);
// game-N.html, of a game with its moves (with_moves).
std::string game_page(const SiteGame& game, const SiteNames& names, std::int64_t now);

// The file name of a game's page and of its PDN.
std::string game_page_name(const SiteGame& game);
std::string game_pdn_name(const SiteGame& game);

} // namespace quorvel::tools
