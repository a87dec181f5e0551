// Dark square s of the engine is square number s + 1 of the notation.
#include "engine/door_board.h"

#include "game/notation.h"

namespace quorvel::engine {

Position position_of(const checkers::Board& board, std::uint8_t to_move) {
    Position p;
    for (int s = 0; s < k_dark_squares; ++s) {
        const std::uint8_t piece = checkers::piece_of(board[checkers::board_square(s + 1)]);
        if (piece == checkers::k_empty) continue;
        (checkers::colour_of(piece) == checkers::COLOUR_BLACK ? p.black : p.red) |= bit(s);
        // A king's bit is set in its colour's mask as well as in kings, so a colour's men are its
        // mask without the kings.
        if (checkers::kind_of(piece) == checkers::KIND_KING) p.kings |= bit(s);
    }
    // Any value other than COLOUR_BLACK counts as red.
    p.to_move = to_move == checkers::COLOUR_BLACK ? Side::black : Side::red;
    // Comes last, once the masks and the side to move are final.
    rehash(p);
    return p;
}

MoveEntry move_entry(const Move& move) {
    MoveEntry entry {};
    entry.start_square = static_cast<std::uint8_t>(checkers::board_square(move.from + 1));
    entry.capture_flag = move.captured != 0 ? 1 : 0;
    // Slots past the last landing keep the 0 that entry was initialised with.
    for (int i = 0; i < move.landings; ++i)
        entry.landing_squares[i] = static_cast<std::uint8_t>(checkers::board_square(move.path[i] + 1));
    return entry;
}

} // namespace quorvel::engine
