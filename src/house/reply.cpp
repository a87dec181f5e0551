// The house's reply. Until the engine is in, the first legal move the door's
// rules allow: a single jump while one is there to make, else a step.
#include "house/reply.h"

#include "game/rules.h"

namespace quorvel::house {

namespace {

FixedLimits fixed;

// Square s of a board turned for black is square 63 - s of the stored one.
std::uint8_t stored_square(int square, std::uint8_t colour) {
    return static_cast<std::uint8_t>(colour == checkers::COLOUR_BLACK ? checkers::k_squares - 1 - square : square);
}

} // namespace

void fix_limits(const FixedLimits& limits) { fixed = limits; }

Reply choose_reply(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>&, int,
                   std::uint64_t) {
    using namespace checkers;
    Board view;
    orient_for(view, board, colour);
    Reply reply;
    for (int from = 0; from < k_squares && !reply.has_move; ++from) {
        if (colour_of(view[from]) != colour) continue;
        for (const int* offset = kind_of(view[from]) == KIND_KING ? k_king_moves : k_man_moves; *offset != 0;
             ++offset) {
            const StepRuling ruling = judge_step(view, from, from + *offset, 0);
            if (ruling != StepRuling::step && ruling != StepRuling::jump) continue;
            reply.has_move = true;
            reply.move.start_square = stored_square(from, colour);
            reply.move.landing_squares[0] = stored_square(from + *offset, colour);
            reply.move.capture_flag = ruling == StepRuling::jump;
            break;
        }
    }
    reply.lost = !reply.has_move;
    reply.level = true;
    return reply;
}

Reply judge_position(const checkers::Board& board, std::uint8_t colour, const std::vector<MoveEntry>& history,
                     int level) {
    return choose_reply(board, colour, history, level, 0);
}

} // namespace quorvel::house
