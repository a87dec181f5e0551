// The house's reply: the engine's search on the stored board, the game's
// earlier positions given so that it does not go round them, at the level's
// limits unless a test fixed others.
#include "house/reply.h"

#include "engine/door_board.h"
#include "engine/endgame.h"
#include "engine/search.h"
#include "game/move_chain.h"
#include "game/rules.h"

namespace quorvel::house {

namespace {

FixedLimits fixed;

// The hashes of the positions before each of the game's moves, the start
// first; a move the rules refuse (a damaged history) ends them.
std::vector<std::uint64_t> earlier_positions(const std::vector<MoveEntry>& history) {
    using namespace checkers;
    std::vector<std::uint64_t> hashes;
    Board board;
    set_start_position(board);
    for (std::size_t i = 0; i < history.size(); ++i) {
        hashes.push_back(engine::position_of(board, i % 2 == 0 ? COLOUR_BLACK : COLOUR_RED).hash);
        if (!game::play_stored_move(history[i], i, board)) break;
    }
    return hashes;
}

// The search at the level's limits (or the fixed ones), choosing as
// `choosing_level` does.
Reply search(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>& history, int level,
             int choosing_level, std::uint64_t seed) {
    engine::SearchLimits limits = engine::level_limits(level);
    if (fixed.depth != 0 || fixed.nodes != 0) limits = {.depth = fixed.depth, .nodes = fixed.nodes, .movetime_ms = 0};
    const engine::SearchResult result = engine::best_move(engine::position_of(board, colour), limits, choosing_level,
                                                          seed, earlier_positions(history));
    Reply reply;
    reply.has_move = result.has_move;
    if (result.has_move) reply.move = engine::move_entry(result.move);
    reply.score = result.score;
    reply.lost = engine::proves_loss(result);
    reply.level = engine::is_level(result);
    return reply;
}

} // namespace

void prepare_tables(const datafile::Store& store) {
    engine::prepare_endgame_tables(store.file_path(k_tables_file_name));
}

void fix_limits(const FixedLimits& limits) { fixed = limits; }

Reply choose_reply(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>& history,
                   int level, std::uint64_t seed) {
    return search(board, colour, history, level, level, seed);
}

Reply judge_position(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>& history,
                     int level) {
    return search(board, colour, history, level, engine::k_top_level, 0);
}

} // namespace quorvel::house
