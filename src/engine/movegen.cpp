// Move generation over the masks, with the jump sequences walked depth first.
#include "engine/movegen.h"

namespace quorvel::engine {

namespace {


// The directions a piece of `side` may go: a man forward only.
struct Directions {
    // Both ends are included, so the loops run while d <= last. A man's two directions must
    // therefore be adjacent in the numbering, and a king's four must be 0 to 3.
    int first;
    int last;
};
constexpr Directions directions_of(Side side, bool king) {
    if (king) return {0, 3};
    return side == Side::black ? Directions {down_left, down_right} : Directions {up_left, up_right};
}

constexpr Mask crown_row(Side side) { return side == Side::black ? k_black_crown_row : k_red_crown_row; }

bool piece_can_jump(int square, Directions dirs, Mask opponents, Mask empty) {
    for (int d = dirs.first; d <= dirs.last; ++d) {
        // The landing square is tested first: the neighbour is used as a bit number only when
        // there is a square beyond it.
        const int land = k_landing[square][d];
        if (land != k_no_square && (opponents & bit(k_neighbour[square][d])) && (empty & bit(land))) return true;
    }
    return false;
}

// One jump sequence being walked: each jump appends a move, then the walk
// goes on from the landing square unless the piece was crowned.
struct JumpWalk {
    Mask opponents;
    Mask empty;
    Directions dirs;
    // It is 0 for a piece that is already a king, so crossing the far row doesn't end a king's
    // sequence.
    Mask crowns; // landing here crowns a man
    Move move;
    std::vector<Move>& out;
};

// Tries each direction from `square` and calls itself from the landing square, undoing its changes
// to `w` before the next direction. Every call must leave `w` as it found it. Since each jump
// takes an opponent off the mask, no piece is jumped twice and the walk ends.
void walk(JumpWalk& w, int square) {
    for (int d = w.dirs.first; d <= w.dirs.last; ++d) {
        const int land = k_landing[square][d];
        if (land == k_no_square) continue;
        const Mask over = bit(k_neighbour[square][d]);
        if (!(w.opponents & over) || !(w.empty & bit(land))) continue;
        const Move before = w.move;
        w.move.path[w.move.landings++] = static_cast<std::int8_t>(land);
        w.move.to = static_cast<std::int8_t>(land);
        w.move.captured |= over;
        w.move.crowned = (w.crowns & bit(land)) != 0;
        w.opponents &= ~over;
        // The jumped piece's square opens at once, so a later jump of the same sequence may land
        // there.
        w.empty |= over;
        // The move is recorded before going deeper, so a double jump yields two moves: the first
        // jump alone, then both together.
        w.out.push_back(w.move);
        // The limit on landings keeps the next write to `path` inside the array.
        if (!w.move.crowned && w.move.landings < k_max_landings) walk(w, land);
        w.opponents |= over;
        w.empty &= ~over;
        w.move = before;
    }
}

} // namespace

bool has_capture(const Position& p) {
    const Mask empty = ~p.occupied();
    const Mask opponents = p.pieces(other(p.to_move));
    for (Mask own = p.pieces(p.to_move); own != 0; own &= own - 1) {
        const int square = lowest_square(own);
        if (piece_can_jump(square, directions_of(p.to_move, (p.kings & bit(square)) != 0), opponents, empty))
            return true;
    }
    return false;
}

// The list is appended to and not cleared, which lets perft and the search keep the moves of all
// their plies in one vector. A return of 0 means the side has no pieces or none that can move.
int generate_moves(const Position& p, std::vector<Move>& moves) {
    const std::size_t before = moves.size();
    const Side side = p.to_move;
    const Mask own = p.pieces(side);
    const Mask empty = ~p.occupied();
    if (has_capture(p)) {
        for (Mask rest = own; rest != 0; rest &= rest - 1) {
            const int square = lowest_square(rest);
            const bool king = (p.kings & bit(square)) != 0;
            // The start square is counted as empty because the piece has left it, so a king may
            // jump in a circle and land where it began.
            JumpWalk w {p.pieces(other(side)), empty | bit(square), directions_of(side, king),
                        king ? 0 : crown_row(side), Move {}, moves};
            w.move.from = static_cast<std::int8_t>(square);
            walk(w, square);
        }
    } else {
        for (Mask rest = own; rest != 0; rest &= rest - 1) {
            const int square = lowest_square(rest);
            const bool king = (p.kings & bit(square)) != 0;
            const Directions dirs = directions_of(side, king);
            for (int d = dirs.first; d <= dirs.last; ++d) {
                const int to = k_neighbour[square][d];
                if (to == k_no_square || !(empty & bit(to))) continue;
                Move move;
                move.from = static_cast<std::int8_t>(square);
                move.to = static_cast<std::int8_t>(to);
                move.landings = 1;
                move.path[0] = static_cast<std::int8_t>(to);
                move.crowned = !king && (crown_row(side) & bit(to));
                moves.push_back(move);
            }
        }
    }
    return static_cast<int>(moves.size() - before);
}

std::vector<Move> legal_moves(const Position& position) {
    std::vector<Move> moves;
    generate_moves(position, moves);
    return moves;
}

namespace {

// Uses `stack` above `base` for this position's moves and cuts it back before returning. At depth
// 1 the number of moves is the answer, so they aren't played. Depth must be at least 1 here; perft
// answers for 0 and below.
std::uint64_t perft_from(const Position& position, int depth, std::vector<Move>& stack) {
    const std::size_t base = stack.size();
    const int n = generate_moves(position, stack);
    std::uint64_t total = 0;
    if (depth == 1) {
        total = static_cast<std::uint64_t>(n);
    } else {
        // play() returns a new position before the deeper call appends to the stack, so a
        // reallocation there can't disturb the move being read.
        for (int i = 0; i < n; ++i) total += perft_from(play(position, stack[base + i]), depth - 1, stack);
    }
    stack.resize(base);
    return total;
}

} // namespace

std::uint64_t perft(const Position& position, int depth) {
    if (depth <= 0) return 1;
    std::vector<Move> stack;
    stack.reserve(4096);
    return perft_from(position, depth, stack);
}

} // namespace quorvel::engine
