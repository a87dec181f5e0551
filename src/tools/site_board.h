// A board (64 bytes, red's orientation) as the web pages draw it: an SVG
// picture in the orientation of the printed diagrams (black's men start at
// the top, red's at the bottom), the 32 playable squares numbered as in the
// move notation, the edges lettered as the door names the squares to each
// side, and the same position written as one word for the page's script;
// and the legend that explains the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace quorvel::tools {

// The picture. Every playable square n holds a <use id="piece-n"> naming one
// of #empty, #black-man, #black-king, #red-man and #red-king, and a frame
// <rect id="mark-n"> that is visible on the squares of `marked` (board
// indices: the last move's start and landing squares).
std::string board_svg(const std::uint8_t* board, const std::vector<int>& marked);

// The legend under the board: the four pieces, the last move's frame, and
// what the numbers and the edges' letters and digits name. It draws its
// pieces from the board's own picture on the same page.
std::string board_legend();

// The 32 playable squares in number order: "." empty, "b" or "B" a black
// man or king, "r" or "R" a red man or king.
std::string position_word(const std::uint8_t* board);

} // namespace quorvel::tools
