// The SVG board of the web pages. Colours are presentation attributes, not
// style rules, so that the picture stays right without the style sheet.
#include "tools/site_board.h"

#include <algorithm>

#include "core/format.h"
#include "game/board.h"
#include "game/notation.h"

namespace quorvel::tools {

using namespace checkers;

namespace {

constexpr int k_cell = 50; // units of the view box per square
constexpr int k_side = 8 * k_cell;

const char* piece_id(std::uint8_t byte) {
    switch (piece_of(byte)) {
    case k_black_man: return "#black-man";
    case k_black_king: return "#black-king";
    case k_red_man: return "#red-man";
    case k_red_king: return "#red-king";
    default: return "#empty";
    }
}

// A man is a disc of its side's colour; a king adds a gold ring inside the
// rim, which leaves the centre in the side's colour.
const char* const k_pieces =
    "<defs>"
    "<g id=\"empty\"></g>"
    "<g id=\"black-man\"><circle r=\"18\" fill=\"#1b1b1b\" stroke=\"#9a9a9a\" stroke-width=\"1.5\"/></g>"
    "<g id=\"black-king\"><circle r=\"18\" fill=\"#1b1b1b\" stroke=\"#9a9a9a\" stroke-width=\"1.5\"/>"
    "<circle r=\"11\" fill=\"none\" stroke=\"#f5c400\" stroke-width=\"4\"/></g>"
    "<g id=\"red-man\"><circle r=\"18\" fill=\"#c62828\" stroke=\"#6d1010\" stroke-width=\"1.5\"/></g>"
    "<g id=\"red-king\"><circle r=\"18\" fill=\"#c62828\" stroke=\"#6d1010\" stroke-width=\"1.5\"/>"
    "<circle r=\"11\" fill=\"none\" stroke=\"#f5c400\" stroke-width=\"4\"/></g>"
    "</defs>\n";

} // namespace

std::string board_svg(const std::uint8_t* board, const std::vector<int>& marked) {
    std::string svg = format("<svg class=\"board\" viewBox=\"0 0 %d %d\" role=\"img\" "
                             "aria-labelledby=\"board-caption\">\n",
                             k_side, k_side);
    svg += k_pieces;
    svg += format("<rect width=\"%d\" height=\"%d\" fill=\"#efe3c2\"/>\n", k_side, k_side);
    for (int n = 1; n <= 32; ++n) {
        const int index = board_square(n);
        const int x = column_of(index) * k_cell;
        const int y = row_of(index) * k_cell;
        const bool on = std::find(marked.begin(), marked.end(), index) != marked.end();
        svg += format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#5d8a48\"/>", x, y, k_cell, k_cell);
        svg += format("<use id=\"piece-%d\" href=\"%s\" x=\"%d\" y=\"%d\"/>", n, piece_id(board[index]),
                      x + k_cell / 2, y + k_cell / 2);
        svg += format("<rect id=\"mark-%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" "
                      "stroke=\"#f5c400\" stroke-width=\"4\" visibility=\"%s\"/>",
                      n, x + 2, y + 2, k_cell - 4, k_cell - 4, on ? "visible" : "hidden");
        svg += format("<text x=\"%d\" y=\"%d\" font-size=\"9\" font-family=\"sans-serif\" fill=\"#eef5e8\">%d</text>\n",
                      x + 4, y + 12, n);
    }
    svg += "</svg>";
    return svg;
}

std::string position_word(const std::uint8_t* board) {
    std::string word;
    for (int n = 1; n <= 32; ++n) {
        switch (piece_of(board[board_square(n)])) {
        case k_black_man: word += 'b'; break;
        case k_black_king: word += 'B'; break;
        case k_red_man: word += 'r'; break;
        case k_red_king: word += 'R'; break;
        default: word += '.';
        }
    }
    return word;
}

} // namespace quorvel::tools
