// The pages of the games site: index.html with the standings, the running
// and the finished games, and one page for each game with its board, its
// moves and the positions that the page's script steps through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/site_data.h"

namespace quorvel::tools {

// `now` (seconds since 1970) is when the site is made: the days since a
// game's last move count to it.
// A file of the site: its name in the folder and what it holds.
struct SitePage {
    std::string name;
    std::string content;
};
std::string index_page(const SiteData& data, std::int64_t now);
// game-N.html for every game.
std::vector<SitePage> game_pages(const SiteData& data, std::int64_t now);

// The file name of a game's page and of its PDN.
std::string game_page_name(const SiteGame& game);
std::string game_pdn_name(const SiteGame& game);

} // namespace quorvel::tools
