// The SVG board of the web pages, its squares numbered as in the move
// notation and its edges lettered as the door names the squares. Colours
// are presentation attributes, not style rules, so that the picture stays
// right without the style sheet.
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
constexpr int k_margin = 20; // around the squares, for the edges' letters and digits

const char* piece_id(std::uint8_t byte) {
    switch (piece_of(byte)) {
    case k_black_man: return "#black-man";
    case k_black_king: return "#black-king";
    case k_red_man: return "#red-man";
    case k_red_king: return "#red-king";
    default: return "#empty";
    }
}

// A man is a disc of its side's colour; a king carries a white crown on
// it, unlike anything else on the board (the last move's frame is yellow).
const char* const k_pieces =
    "<defs>"
    "<g id=\"empty\"></g>"
    "<g id=\"black-man\"><circle r=\"18\" fill=\"#1b1b1b\" stroke=\"#9a9a9a\" stroke-width=\"1.5\"/></g>"
    "<g id=\"black-king\"><circle r=\"18\" fill=\"#1b1b1b\" stroke=\"#9a9a9a\" stroke-width=\"1.5\"/>"
    "<use href=\"#crown\"/></g>"
    "<g id=\"red-man\"><circle r=\"18\" fill=\"#c62828\" stroke=\"#6d1010\" stroke-width=\"1.5\"/></g>"
    "<g id=\"red-king\"><circle r=\"18\" fill=\"#c62828\" stroke=\"#6d1010\" stroke-width=\"1.5\"/>"
    "<use href=\"#crown\"/></g>"
    "<path id=\"crown\" d=\"M-12 7V-6L-6 0L0-11L6 0L12-6V7Z\" fill=\"#ffffff\" stroke=\"#5a4a2a\" "
    "stroke-width=\"1\"/>"
    "</defs>\n";

// One letter or digit at the board's edge, in the colour of the side that
// names the squares so.
std::string edge_label(int x, int y, char text, const char* side) {
    return format("<text class=\"edge %s\" x=\"%d\" y=\"%d\" font-size=\"13\" font-family=\"sans-serif\" "
                  "text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"%s\">%c</text>",
                  side, x, y, std::string(side) == "red" ? "#b3261e" : "#1b1b1b", text);
}

// The door shows each player the board from his own side and names the
// squares A-H and 1-8 as he sees them: red's names along the bottom and the
// left, black's (the board turned) along the top and the right.
std::string edge_labels() {
    std::string labels;
    for (int i = 0; i < 8; ++i) {
        const int middle = i * k_cell + k_cell / 2;
        const int red_bottom_square = 7 * 8 + i, red_left_square = i * 8;
        const int black_top_square = k_squares - 1 - i, black_right_square = k_squares - 1 - (i * 8 + 7);
        labels += edge_label(middle, k_side + k_margin / 2, file_letter(red_bottom_square), "red");
        labels += edge_label(-k_margin / 2, middle, rank_digit(red_left_square), "red");
        labels += edge_label(middle, -k_margin / 2, file_letter(black_top_square), "black");
        labels += edge_label(k_side + k_margin / 2, middle, rank_digit(black_right_square), "black");
        labels += '\n';
    }
    return labels;
}

} // namespace

std::string board_svg(const std::uint8_t* board, const std::vector<int>& marked) {
    std::string svg = format("<svg class=\"board\" viewBox=\"%d %d %d %d\" role=\"img\" "
                             "aria-labelledby=\"board-caption\">\n",
                             -k_margin, -k_margin, k_side + 2 * k_margin, k_side + 2 * k_margin);
    svg += k_pieces;
    svg += format("<rect id=\"squares\" width=\"%d\" height=\"%d\" fill=\"#efe3c2\"/>\n", k_side, k_side);
    for (int n = 1; n <= 32; ++n) {
        const int index = board_square(n);
        const int x = column_of(index) * k_cell;
        const int y = row_of(index) * k_cell;
        const bool on = std::find(marked.begin(), marked.end(), index) != marked.end();
        // Joined rather than formatted: a page has 32 squares, a site thousands of pages.
        const std::string n_text = std::to_string(n), cell = std::to_string(k_cell),
                          inner = std::to_string(k_cell - 4);
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + cell +
               "\" height=\"" + cell + "\" fill=\"#5d8a48\"/>";
        svg += "<use id=\"piece-" + n_text + "\" href=\"" + piece_id(board[index]) + "\" x=\"" +
               std::to_string(x + k_cell / 2) + "\" y=\"" + std::to_string(y + k_cell / 2) + "\"/>";
        svg += "<rect id=\"mark-" + n_text + "\" x=\"" + std::to_string(x + 2) + "\" y=\"" + std::to_string(y + 2) +
               "\" width=\"" + inner + "\" height=\"" + inner +
               "\" fill=\"none\" stroke=\"#f5c400\" stroke-width=\"4\" visibility=\"" + (on ? "visible" : "hidden") +
               "\"/>";
        svg += "<text x=\"" + std::to_string(x + 4) + "\" y=\"" + std::to_string(y + 12) +
               "\" font-size=\"9\" font-family=\"sans-serif\" fill=\"#eef5e8\">" + n_text + "</text>\n";
    }
    svg += edge_labels();
    svg += "</svg>";
    return svg;
}

std::string board_legend() {
    auto sample = [](const char* id, const char* text) {
        return format("<li><svg class=\"sample\" viewBox=\"-25 -25 50 50\" aria-hidden=\"true\">"
                      "<rect x=\"-25\" y=\"-25\" width=\"50\" height=\"50\" fill=\"#5d8a48\"/>%s</svg> %s</li>",
                      id, text);
    };
    std::string legend = "<ul class=\"legend\">";
    legend += sample("<use href=\"#black-man\"/>", "Black man");
    legend += sample("<use href=\"#black-king\"/>", "Black king (crowned)");
    legend += sample("<use href=\"#red-man\"/>", "Red man");
    legend += sample("<use href=\"#red-king\"/>", "Red king (crowned)");
    legend += sample("<rect x=\"-23\" y=\"-23\" width=\"46\" height=\"46\" fill=\"none\" stroke=\"#f5c400\" "
                     "stroke-width=\"4\"/>",
                     "The squares of the move shown");
    legend += "</ul>\n";
    legend += "<p class=\"legend\">The small numbers are the squares of the move list and the PDN, 1 to 32. "
              "The letters and digits at the edges name the squares as the door does, which shows each player "
              "the board from his own side: <span class=\"side red\">red</span> reads those below and to the "
              "left, <span class=\"side black\">black</span> those above and to the right, so that a move the "
              "door shows as C3-D4 can be found here.</p>\n";
    return legend;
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
