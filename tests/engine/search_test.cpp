// The search on positions whose answer is plain: the longer jump that wins,
// a blocked side, a won king ending played to its end, a lost one seen as
// lost; searches bounded by depth or nodes repeat; the lower levels vary.
#include <gtest/gtest.h>

#include <set>

#include "game/notation.h"
#include "engine/door_board.h"
#include "engine/fen.h"
#include "engine/movegen.h"
#include "engine/search.h"

namespace quorvel {
namespace {

// Uses EXPECT_TRUE because a function that returns a value cannot hold an ASSERT. After a bad text
// the test still goes on with whatever parse_fen left in p.
engine::Position position(const char* fen) {
    engine::Position p;
    std::string error;
    EXPECT_TRUE(engine::parse_fen(fen, p, error)) << fen << ": " << error;
    return p;
}

std::string text(const engine::Move& move) { return checkers::move_notation(engine::move_entry(move)); }

// Sets the depth alone and leaves the other limits at their defaults.
engine::SearchLimits depth(int plies) {
    engine::SearchLimits limits;
    limits.depth = plies;
    return limits;
}

// Stopping on 15 would let the man on 10 take the red man by 10x19. Going on to 6 removes black's
// last piece, which is a proven win.
TEST(EngineSearch, TakesTheJumpThatWins) {
    const engine::SearchResult result = engine::best_move(position("W:W22:B10,18"), depth(4));
    ASSERT_TRUE(result.has_move);
    EXPECT_EQ(text(result.move), "22x15x6");
    EXPECT_TRUE(engine::proves_win(result));
}

// Black still has a man, but both squares ahead of 25 are held and there is nothing behind them to
// land on. Having no move has to count as a loss, not merely as an empty result.
TEST(EngineSearch, ABlockedSideHasNoMove) {
    const engine::SearchResult result = engine::best_move(position("B:W29,30:B25"), depth(4));
    EXPECT_FALSE(result.has_move);
    EXPECT_TRUE(engine::proves_loss(result));
}

// A search that stopped after its one ply would see both moves as equal, so the captures that
// follow have to be looked at beyond the depth limit.
TEST(EngineSearch, SeesThroughTheJumpsAfterItsMove) {
    // 11-15, the first move found, walks into 18x11; 11-16 does not.
    const engine::SearchResult result = engine::best_move(position("B:W18:B11"), depth(1));
    EXPECT_EQ(text(result.move), "11-16") << result.score;
}

// The engine plays both sides from one position, with a node limit for each move. If the king were
// not caught within 100 plies, black would be to move at the end and both final checks would fail.
TEST(EngineSearch, WinsTwoKingsAgainstOneAndSeesTheLoss) {
    engine::Position p = position("B:WK14:BK1,K3");
    engine::SearchLimits limits;
    limits.nodes = 20000;
    bool lost_seen = false;
    for (int ply = 0; ply < 100; ++ply) {
        const engine::SearchResult result = engine::best_move(p, limits);
        if (!result.has_move) break;
        // Looked at before the move is played, while the result still belongs to the side to move.
        if (p.to_move == engine::Side::red) lost_seen = lost_seen || engine::proves_loss(result);
        p = engine::play(p, result.move);
    }
    EXPECT_EQ(p.to_move, engine::Side::red);
    EXPECT_TRUE(engine::legal_moves(p).empty()) << "red is left without a move";
    EXPECT_TRUE(lost_seen);
}

// Neither limit depends on the clock. Equal node counts show that the second search took the same
// course, so nothing left over from the first may influence it.
TEST(EngineSearch, DepthAndNodeLimitsRepeat) {
    const engine::Position start = engine::start_position();
    engine::SearchLimits nodes;
    nodes.nodes = 30000;
    for (const engine::SearchLimits& limits : {depth(7), nodes}) {
        const engine::SearchResult first = engine::best_move(start, limits);
        const engine::SearchResult again = engine::best_move(start, limits);
        EXPECT_EQ(text(first.move), text(again.move));
        EXPECT_EQ(first.score, again.score);
        EXPECT_EQ(first.nodes, again.nodes);
        EXPECT_EQ(first.depth, again.depth);
    }
    // A depth limit is reached in full, and a node limit is a ceiling that may not be overshot.
    EXPECT_EQ(engine::best_move(start, depth(7)).depth, 7);
    EXPECT_LE(engine::best_move(start, nodes).nodes, 30000);
}

// The sets keep the distinct moves over twenty seeds. There are seven moves from the start, and
// the lowest level must choose at least three of them.
TEST(EngineSearch, TheLowestLevelVariesWithTheSeedAndTheTopLevelDoesNot) {
    const engine::Position start = engine::start_position();
    std::set<std::string> low, top;
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        low.insert(text(engine::best_move(start, engine::level_limits(1), 1, seed).move));
        // A fixed depth in place of the level's own limits leaves the seed as the only thing that
        // changes between runs.
        top.insert(text(engine::best_move(start, depth(6), engine::k_top_level, seed).move));
    }
    EXPECT_GT(low.size(), 2u);
    EXPECT_EQ(top.size(), 1u);
}

} // namespace
} // namespace quorvel
