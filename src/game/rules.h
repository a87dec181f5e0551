// The checkers rules: the start position, which steps and jumps are legal,
// forced capture, crowning, and the end of a game when the side to move is
// blocked. The rules judge boards passed to them and know nothing of who
// looks at them.
#pragma once

#include <cstdint>

#include "game/board.h"
#include "game/game_record.h"

namespace quorvel::checkers {

// The start position in red's orientation: black men on rows 0..2, red men
// on rows 5..7, on the dark squares.
void set_start_position(Board& board);

// A stored board (red's orientation) turned so that the men of `colour`
// move up, into `target`; the two may be the same. Turning twice gives the
// board back.
void orient_for(Board& target, const Board& stored, std::uint8_t colour);

// One step of the piece on `from`, its men moving up, as the rules judge it:
// not legal, a simple step, or a jump over a man or a king of the other
// colour.
enum class Step { illegal, simple, jumps_man, jumps_king };
constexpr bool is_jump(Step step) { return step == Step::jumps_man || step == Step::jumps_king; }
Step classify_step(const Board& board, int from, int to, bool jumps_only);
bool side_can_move(const Board& board, std::uint8_t colour);
bool side_can_jump(const Board& board, std::uint8_t colour);

// What the rules say of step `step_index` (0 for the first) of a move:
// later steps must be jumps, and a simple first step is refused while any
// piece of the mover's colour can jump.
enum class StepRuling { illegal, must_jump, step, jump };
StepRuling judge_step(const Board& board, int from, int to, int step_index);
// Carries a judged step out, without taking the jumped piece: a man that
// lands on row 0 becomes a king. True when it was crowned.
bool move_piece(Board& board, int from, int to);
// Whether a move may go on from `square` after `steps_made` steps: only
// after a jump, within the step limit, and not once the piece (`moving` is
// its byte at the start of the move) has been crowned.
bool move_goes_on(const Board& board, int square, std::uint8_t moving, int steps_made, bool last_was_jump);

// After a move of `mover` on the stored board: k_result_black_won or
// k_result_red_won when the other side has no legal step or jump left, else
// k_result_running.
std::int16_t result_after_move(const Board& stored, std::uint8_t mover);

} // namespace quorvel::checkers
