// The endgame tables agree with the moves: a win has a move into a loss one
// ply shorter and none into a shorter loss, a loss has only moves into wins,
// the longest one ply shorter, and a draw no move into a loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/endgame.h"
#include "engine/movegen.h"

namespace quorvel {
namespace {

using engine::EndgameValue;
using Kind = EndgameValue::Kind;

EndgameValue value_of(const engine::Position& p) {
    if (p.pieces(p.to_move) == 0) return {Kind::loss, 0};
    return engine::probe_endgame(p);
}

engine::Position kings(std::mt19937& random, int mover, int opponent) {
    engine::Position p;
    while (engine::count(p.black) < mover) p.black |= engine::bit(static_cast<int>(random() % 32));
    while (engine::count(p.red) < opponent) p.red |= engine::bit(static_cast<int>(random() % 32)) & ~p.black;
    p.kings = p.black | p.red;
    engine::rehash(p);
    return p;
}

TEST(EngineEndgame, EveryValueFollowsFromTheValuesOfItsMoves) {
    std::mt19937 random(5);
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}, {1, 3}, {3, 2}, {2, 3}};
    for (const auto& [mover, opponent] : sizes) {
        int wins = 0;
        for (int n = 0; n < 300; ++n) {
            const engine::Position p = kings(random, mover, opponent);
            const EndgameValue value = engine::probe_endgame(p);
            ASSERT_NE(value.kind, Kind::not_in_table);
            int shortest_loss = 1000, longest_win = -1;
            bool draw = false;
            for (const engine::Move& move : engine::legal_moves(p)) {
                const EndgameValue next = value_of(engine::play(p, move));
                if (next.kind == Kind::loss) shortest_loss = std::min(shortest_loss, next.plies);
                if (next.kind == Kind::win) longest_win = std::max(longest_win, next.plies);
                draw = draw || next.kind == Kind::draw;
            }
            if (value.kind == Kind::win) {
                ++wins;
                EXPECT_EQ(shortest_loss, value.plies - 1);
            } else if (value.kind == Kind::loss) {
                EXPECT_EQ(shortest_loss, 1000);
                EXPECT_FALSE(draw);
                EXPECT_EQ(longest_win, value.plies - 1);
            } else {
                EXPECT_EQ(shortest_loss, 1000);
                EXPECT_TRUE(draw);
            }
        }
        if (mover > opponent) {
            EXPECT_GT(wins, 280) << mover << " kings against " << opponent << " win";
        }
    }
}

TEST(EngineEndgame, PositionsWithMenOrMorePiecesAreNotInTheTables) {
    engine::Position p;
    p.black = engine::bit(0) | engine::bit(5);
    p.red = engine::bit(20);
    p.kings = engine::bit(0) | engine::bit(20);
    EXPECT_EQ(engine::probe_endgame(p).kind, Kind::not_in_table);
    p.black = 0x0000000Fu;
    p.red = engine::bit(20) | engine::bit(21);
    p.kings = p.black | p.red;
    EXPECT_EQ(engine::probe_endgame(p).kind, Kind::not_in_table) << "four against two";
}

} // namespace
} // namespace quorvel
