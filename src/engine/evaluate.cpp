// The evaluation's terms, each for one side and then taken as a difference.
#include "engine/evaluate.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel::engine {

namespace {

// By rows advanced from the man's own back row (0) to the row before the
// crown (6).
constexpr int k_advance[7] = {0, 2, 4, 7, 11, 16, 24};

// Kings are worth more in the middle of the board than on its edges.
constexpr int king_place(int square) {
    const int row = square_row(square), column = square_column(square);
    const int from_edge = std::min(std::min(row, 7 - row), std::min(column, 7 - column));
    return from_edge * 5 - 5;
}

constexpr Mask k_black_back_row = 0x0000000Fu;
constexpr Mask k_red_back_row = 0xF0000000u;

int distance(int a, int b) {
    return std::max(std::abs(square_row(a) - square_row(b)), std::abs(square_column(a) - square_column(b)));
}

int material(Mask pieces, Mask kings) { return count(pieces & ~kings) * k_man_value + count(pieces & kings) * k_king_value; }

// Terms of one side: its men's advance and back row, its kings' place and
// freedom. `ending` grows from 0 to 16 as the board empties.
int side_terms(const Position& p, Side side, int ending) {
    const Mask own = p.pieces(side);
    const Mask empty = ~p.occupied();
    const Mask men = own & ~p.kings;
    int score = 0;
    for (Mask rest = men; rest != 0; rest &= rest - 1) {
        const int square = lowest_square(rest);
        const int row = square_row(square);
        score += k_advance[side == Side::black ? row : 7 - row] * (16 + ending) / 16;
    }
    const Mask opponent_men = p.pieces(other(side)) & ~p.kings;
    if (opponent_men != 0)
        score += count(men & (side == Side::black ? k_black_back_row : k_red_back_row)) * (16 - ending) / 2;
    for (Mask rest = own & p.kings; rest != 0; rest &= rest - 1) {
        const int square = lowest_square(rest);
        score += king_place(square);
        for (int d = 0; d < k_directions; ++d) {
            const int to = k_neighbour[square][d];
            if (to != k_no_square && (empty & bit(to))) score += 2;
        }
    }
    return score;
}

// The side ahead wants trades, and its kings near the other side's pieces.
int ending_terms(const Position& p, Side ahead, int lead, int pieces) {
    int score = lead * (24 - pieces) / 40;
    const Mask hunted = p.pieces(other(ahead));
    for (Mask kings = p.pieces(ahead) & p.kings; kings != 0; kings &= kings - 1)
        for (Mask rest = hunted; rest != 0; rest &= rest - 1)
            score -= distance(lowest_square(kings), lowest_square(rest)) * 2;
    return score;
}

} // namespace

int evaluate(const Position& p) {
    const int pieces = count(p.occupied());
    const int ending = std::max(0, 16 - pieces) * 16 / 14;
    const int black = material(p.black, p.kings), red = material(p.red, p.kings);
    int score = black - red + side_terms(p, Side::black, ending) - side_terms(p, Side::red, ending);
    if (black > red) score += ending_terms(p, Side::black, black - red, pieces);
    if (red > black) score -= ending_terms(p, Side::red, red - black, pieces);
    return p.to_move == Side::black ? score : -score;
}

} // namespace quorvel::engine
