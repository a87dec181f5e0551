// The checkers rules on 64-byte boards.
#include "game/game_record.h"
#include "game/rules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorvel::checkers {

void set_start_position(Board& board) {
    std::memset(board, 0, k_squares);
    for (int square : {1, 3, 5, 7, 8, 10, 12, 14, 17, 19, 21, 23}) board[square] = k_black_man;
    for (int square : {40, 42, 44, 46, 49, 51, 53, 55, 56, 58, 60, 62}) board[square] = k_red_man;
}

// Turned a word at a time: the last word, its bytes swapped, comes first.
// Each word is loaded and stored by itself, so that no load waits on a
// wider store before it.
void orient_for(Board& target, const Board& stored, std::uint8_t colour) {
    if (colour != COLOUR_BLACK) {
        if (&target != &stored) std::memcpy(target, stored, k_squares);
        return;
    }
    std::uint64_t words[8];
    for (int i = 0; i < 8; ++i) std::memcpy(&words[i], stored + 8 * i, sizeof words[i]);
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t turned = __builtin_bswap64(words[7 - i]);
        std::memcpy(target + 8 * i, &turned, sizeof turned);
    }
}

Step classify_step(const Board& board, int from, int to, bool jumps_only) {
    if (!on_board(from) || !on_board(to) || piece_of(board[to]) != k_empty) return Step::illegal;
    std::uint8_t piece = piece_of(board[from]);
    int dr = row_of(from) - row_of(to); // positive is up the screen
    int dc = column_of(to) - column_of(from);
    bool diagonal = std::abs(dc) == std::abs(dr);
    bool forward_only = (piece & k_kind_bits) == KIND_MAN;
    if (piece == k_empty || !diagonal || (forward_only && dr < 0)) return Step::illegal;
    if (std::abs(dr) == 1) return jumps_only ? Step::illegal : Step::simple;
    if (std::abs(dr) != 2) return Step::illegal;
    std::uint8_t jumped = piece_of(board[jumped_square(from, to)]);
    if (jumped == k_empty || (jumped & k_colour_bits) == (piece & k_colour_bits)) return Step::illegal;
    return (jumped & k_kind_bits) == KIND_KING ? Step::jumps_king : Step::jumps_man;
}

namespace {

// The first square of `colour` with an offset of its table for which the
// judge holds.
template <class Judge>
bool any_offset(const Board& board, std::uint8_t colour, const int* man_table, const int* king_table, Judge judge) {
    for (int square = 0; square < k_squares; ++square) {
        if (colour_of(board[square]) != colour) continue;
        const int* table = kind_of(board[square]) == KIND_KING ? king_table : man_table;
        for (; *table != 0; ++table) {
            int target = square + *table;
            if (!on_board(target) || piece_of(board[target]) != k_empty) continue;
            if (judge(classify_step(board, square, target, false))) return true;
        }
    }
    return false;
}

// Sixteen squares (two rows) compared at once; each byte of a comparison
// is all ones where it holds.
using Squares16 = std::uint8_t __attribute__((vector_size(16)));

// The high bits of the sixteen bytes of two rows gathered into sixteen
// bits, moved to the squares of the rows: one instruction where the
// processor has it, else eight bits at a time by one multiplication.
inline std::uint64_t pair_squares(const Squares16& matches, int rows) {
#if defined(__SSE2__)
    using Bytes = char __attribute__((vector_size(16)));
    const auto bits = static_cast<std::uint64_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(matches)));
    return bits << (8 * rows);
#else
    std::uint64_t squares = 0;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(&matches) + 8 * half, sizeof word);
        squares |= (((word & 0x8080808080808080ull) * 0x02040810204081ull) >> 56) << (8 * (rows + half));
    }
    return squares;
#endif
}

// The squares (square n is bit n) of the mover's kings, of all its pieces
// and of the other side's pieces, the board read once.
struct Sides {
    std::uint64_t kings = 0, pieces = 0, others = 0;
};
Sides sides_of(const Board& board, std::uint8_t colour) {
    const std::uint8_t other = other_colour(colour);
    const std::uint8_t king = colour | KIND_KING, man = colour | KIND_MAN;
    const std::uint8_t other_king = other | KIND_KING, other_man = other | KIND_MAN;
    Sides sides;
    for (int rows = 0; rows < 8; rows += 2) {
        Squares16 bytes;
        std::memcpy(&bytes, board + 8 * rows, sizeof bytes);
        const Squares16 kings = reinterpret_cast<Squares16>(bytes == king);
        const Squares16 pieces = kings | reinterpret_cast<Squares16>(bytes == man);
        const Squares16 others = reinterpret_cast<Squares16>(bytes == other_man) | reinterpret_cast<Squares16>(bytes == other_king);
        sides.kings |= pair_squares(kings, rows);
        sides.pieces |= pair_squares(pieces, rows);
        sides.others |= pair_squares(others, rows);
    }
    return sides;
}

} // namespace

bool side_can_move(const Board& board, std::uint8_t colour) {
    return any_offset(board, colour, k_man_moves, k_king_moves, [](Step step) { return step != Step::illegal; });
}

// Asked at every simple step of every move, so the whole board is judged
// at once: a piece jumps when the square beyond a piece of the other colour
// in one of its directions is empty, and a jump that would wrap round the
// board's edge starts from no square.
bool side_can_jump(const Board& board, std::uint8_t colour) {
    if (colour != COLOUR_BLACK && colour != COLOUR_RED) return false;
    constexpr std::uint64_t k_not_left_two = 0xFCFCFCFCFCFCFCFCull;  // columns 2 to 7
    constexpr std::uint64_t k_not_right_two = 0x3F3F3F3F3F3F3F3Full; // columns 0 to 5
    const auto [kings, pieces, others] = sides_of(board, colour);
    const std::uint64_t empty = ~(pieces | others);
    // Up the view (-18 and -14, every piece), then down (+18 and +14, kings).
    return ((((pieces & k_not_left_two) >> 9) & others) >> 9 & empty) != 0 ||
           ((((pieces & k_not_right_two) >> 7) & others) >> 7 & empty) != 0 ||
           ((((kings & k_not_right_two) << 9) & others) << 9 & empty) != 0 ||
           ((((kings & k_not_left_two) << 7) & others) << 7 & empty) != 0;
}

StepRuling judge_step(const Board& board, int from, int to, int step_index) {
    if (step_index >= k_max_steps) return StepRuling::illegal;
    const Step step = classify_step(board, from, to, step_index != 0);
    if (step == Step::illegal) return StepRuling::illegal;
    if (is_jump(step)) return StepRuling::jump;
    if (side_can_jump(board, colour_of(board[from]))) return StepRuling::must_jump;
    return StepRuling::step;
}

bool move_piece(Board& board, int from, int to) {
    std::uint8_t piece = piece_of(board[from]);
    board[from] = k_empty;
    bool crowned = (piece & k_kind_bits) == KIND_MAN && row_of(to) == 0;
    board[to] = crowned ? static_cast<std::uint8_t>((piece & k_colour_bits) | KIND_KING) : piece;
    return crowned;
}

bool move_goes_on(const Board& board, int square, std::uint8_t moving, int steps_made, bool last_was_jump) {
    return last_was_jump && steps_made < k_max_steps && board[square] == moving;
}

std::int16_t result_after_move(const Board& stored, std::uint8_t mover) {
    const std::uint8_t opponent = other_colour(mover);
    Board turned;
    orient_for(turned, stored, opponent); // the opponent's men move up
    if (side_can_move(turned, opponent)) return game::k_result_running;
    return opponent == COLOUR_BLACK ? game::k_result_red_won : game::k_result_black_won;
}

} // namespace quorvel::checkers
