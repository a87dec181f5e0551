// A game of the data file in the portable draughts notation: the tags
// (GameType 21, the 8 x 8 game), then the moves in numeric notation with
// the result. Black moves first and is PDN's Black; red is PDN's White, and
// the result is written White's score first ("1-0": red won). A multiple
// jump that stopped while a jump was left, as the door allows, is marked by
// a comment after it and a Variant tag naming the rule.
#pragma once

#include <string>

#include "tools/data_image.h"
#include "tools/player_names.h"

namespace quorvel::tools {

// The PDN result of a game record's result code: "1-0", "0-1", "1/2-1/2",
// or "*" for a game in progress.
std::string pdn_result(int result);

// Game record `n` of the image as one PDN game, ending in an empty line.
// `site` is the board's name ("?" when empty). A move history that breaks
// is written up to the break, followed by a comment that says so. The
// players are named from `names`, made of the same image. A league game's
// event names the league, the game and both boards, and a draw that the
// league decided (a board left, a sysop abandoned the game, a board refused
// an action) says so by `ending` in place of "Drawn by agreement".
std::string pdn_game(const DataImage& image, const PlayerNames& names, int n, const std::string& site,
                     const std::string& event = "");
// The same game appended to `text`: export gathers a run of games in one
// string.
void append_pdn_game(std::string& text, const DataImage& image, const PlayerNames& names, int n,
                     const std::string& site, const std::string& event = "", const std::string& ending = "");

} // namespace quorvel::tools
