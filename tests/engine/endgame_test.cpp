// The endgame tables (up to four pieces, five kings) agree with the moves: a win has a move into a loss one
// ply shorter and none into a shorter loss, a loss has only moves into wins,
// the longest one ply shorter, and a draw no move into a loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "engine/endgame.h"
#include "engine/movegen.h"

namespace quorvel {
namespace {

using engine::EndgameValue;
using Kind = EndgameValue::Kind;

// A side with no pieces left is answered here as lost in 0 plies, before the table is asked. The
// move that takes the last piece is therefore a win in 1, just as a move that blocks the other
// side is.
EndgameValue value_of(const engine::Position& p) {
    if (p.pieces(p.to_move) == 0) return {Kind::loss, 0};
    return engine::probe_endgame(p);
}

// Men and kings on random squares, no man on its crowning row.
engine::Position placement(std::mt19937& random, int black_men, int black_kings, int red_men, int red_kings,
                           engine::Side to_move) {
    engine::Position p;
    // The side is taken by reference, so p.occupied() already covers what earlier calls placed. A
    // draw that hits a taken square, or a man's crowning row, is thrown away without being
    // counted, and the loop runs until the full number stands.
    auto place = [&](engine::Mask& side, int pieces, bool king, engine::Mask crown) {
        for (int placed = 0; placed < pieces;) {
            const engine::Mask b = engine::bit(static_cast<int>(random() % 32));
            if ((p.occupied() & b) || (!king && (b & crown))) continue;
            side |= b;
            if (king) p.kings |= b;
            ++placed;
        }
    };
    place(p.black, black_men, false, engine::k_black_crown_row);
    // Kings may stand on any row, so the crown mask passed is empty.
    place(p.black, black_kings, true, 0);
    place(p.red, red_men, false, engine::k_red_crown_row);
    place(p.red, red_kings, true, 0);
    p.to_move = to_move;
    // The masks and the side to move were written directly, so the hash is brought into line only
    // after the last of them is set.
    engine::rehash(p);
    return p;
}

// Each value is checked one ply deep against the values of the positions its moves lead to. The
// seed is fixed, so a failure comes back on the next run.
TEST(EngineEndgame, EveryValueFollowsFromTheValuesOfItsMoves) {
    std::mt19937 random(5);
    // Black's men, black's kings, red's men, red's kings.
    const std::array<int, 4> materials[] = {{0, 1, 0, 1}, {0, 2, 0, 1}, {0, 1, 0, 2}, {0, 2, 0, 2}, {0, 3, 0, 1},
                                            {0, 1, 0, 3}, {0, 3, 0, 2}, {0, 2, 0, 3}, {0, 4, 0, 1}, {1, 0, 1, 0},
                                            {1, 0, 0, 1}, {0, 2, 1, 0}, {0, 2, 1, 1}, {1, 1, 1, 1}, {2, 0, 2, 0},
                                            {3, 0, 0, 1}, {1, 2, 1, 0}, {2, 1, 0, 1}};
    for (const auto& m : materials) {
        int wins = 0;
        for (int n = 0; n < 300; ++n) {
            const engine::Position p = placement(random, m[0], m[1], m[2], m[3], n % 2 ? engine::Side::red : engine::Side::black);
            const EndgameValue value = engine::probe_endgame(p);
            ASSERT_NE(value.kind, Kind::not_in_table) << m[0] << m[1] << m[2] << m[3];
            // The starting values stand for "no such move". A blocked side has no moves, so
            // longest_win stays -1, which is exactly what a loss in 0 plies asks for below (0 -
            // 1).
            int shortest_loss = 1000, longest_win = -1;
            bool draw = false;
            for (const engine::Move& move : engine::legal_moves(p)) {
                // The value after the move is seen from the opponent's side: a loss there is what
                // the mover wants, and a win there is what he must avoid.
                const EndgameValue next = value_of(engine::play(p, move));
                if (next.kind == Kind::loss) shortest_loss = std::min(shortest_loss, next.plies);
                if (next.kind == Kind::win) longest_win = std::max(longest_win, next.plies);
                draw = draw || next.kind == Kind::draw;
            }
            // With two black kings against one red, this is true when black is to move. It is used
            // only for materials where black has more kings.
            const bool stronger_to_move = (p.to_move == engine::Side::black) == (m[1] > m[3]);
            if (value.kind == Kind::win) {
                wins += stronger_to_move;
                // The winner takes the quickest way: a win in 5 needs a move into a loss in 4 and
                // allows none into a loss in 2.
                EXPECT_EQ(shortest_loss, value.plies - 1);
            } else if (value.kind == Kind::loss) {
                EXPECT_EQ(shortest_loss, 1000);
                EXPECT_FALSE(draw);
                // The loser holds out as long as he can, so the longest of the opponent's wins
                // sets the length of the loss.
                EXPECT_EQ(longest_win, value.plies - 1);
            } else {
                EXPECT_EQ(shortest_loss, 1000);
                EXPECT_TRUE(draw);
            }
        }
        // Of the 300 positions, the 150 with even n have black, the stronger side here, to move.
        // More than 130 of those must be wins, so a table that called everything a draw would
        // fail.
        if (m[0] == 0 && m[2] == 0 && m[1] > m[3]) {
            EXPECT_GT(wins, 130) << m[1] << " kings against " << m[3] << " win with either side to move";
        }
    }
}

TEST(EngineEndgame, LargerPositionsAreNotInTheTables) {
    engine::Position p;
    p.black = 0x0000000Fu;
    p.red = engine::bit(20) | engine::bit(21);
    p.kings = p.black | p.red;
    EXPECT_EQ(engine::probe_endgame(p).kind, Kind::not_in_table) << "four kings against two";
    p.black = engine::bit(0) | engine::bit(5);
    p.red = engine::bit(20) | engine::bit(21) | engine::bit(22);
    // Red's pieces on bits 21 and 22 stay men, so this is five pieces but not five kings.
    p.kings = p.black | engine::bit(20);
    EXPECT_EQ(engine::probe_endgame(p).kind, Kind::not_in_table) << "five pieces with men";
}

} // namespace
} // namespace quorvel
