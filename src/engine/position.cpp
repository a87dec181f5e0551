// Hashing and making moves on the engine's positions.
#include "engine/position.h"

namespace quorvel::engine {

namespace {

// Four pieces (black man, black king, red man, red king) times 32 squares,
// then the side to move; splitmix64 fills the table at compile time.
struct HashKeys {
    std::uint64_t piece[4][k_dark_squares];
    std::uint64_t red_to_move;
};

// The seed is fixed, so the keys, and with them the hashes, are the same in every run. Changing
// the seed or the order in which the keys are drawn changes them all.
constexpr HashKeys make_keys() {
    HashKeys keys {};
    std::uint64_t state = 0x51A7E5EEDull;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (auto& piece : keys.piece)
        for (auto& key : piece) key = next();
    keys.red_to_move = next();
    return keys;
}
constexpr HashKeys k_keys = make_keys();

// The numbering must match the piece numbers written out in position_hash, or play() and rehash()
// would disagree.
constexpr int piece_index(Side side, bool king) { return (side == Side::black ? 0 : 2) + (king ? 1 : 0); }

std::uint64_t mask_hash(Mask mask, int piece) {
    std::uint64_t hash = 0;
    for (; mask != 0; mask &= mask - 1) hash ^= k_keys.piece[piece][lowest_square(mask)];
    return hash;
}

} // namespace

std::uint64_t position_hash(const Position& p) {
    return mask_hash(p.black & ~p.kings, 0) ^ mask_hash(p.black & p.kings, 1) ^ mask_hash(p.red & ~p.kings, 2) ^
           mask_hash(p.red & p.kings, 3) ^ (p.to_move == Side::red ? k_keys.red_to_move : 0);
}

Position start_position() {
    Position position;
    position.black = 0x00000FFFu;
    position.red = 0xFFF00000u;
    rehash(position);
    return position;
}

// Updates the hash by XOR for just what changed, and must end with the value position_hash would
// give. The move is taken as legal and isn't checked.
Position play(const Position& p, const Move& move) {
    Position next = p;
    const Side mover = p.to_move;
    const Mask from = bit(move.from);
    const Mask to = bit(move.to);
    const bool was_king = (p.kings & from) != 0;
    const bool king = was_king || move.crowned;
    Mask& own = mover == Side::black ? next.black : next.red;
    Mask& theirs = mover == Side::black ? next.red : next.black;
    // `from` is cleared before `to` is set, so a king whose jumps end on its start square stays on
    // the board. In the hash the two equal keys then cancel out.
    own = (own & ~from) | to;
    // A crowned man goes out under the man's key and comes in under the king's.
    next.hash ^= k_keys.piece[piece_index(mover, was_king)][move.from] ^ k_keys.piece[piece_index(mover, king)][move.to];
    // The captured pieces are split by the kings of `p`, as they stood before the move.
    next.hash ^= mask_hash(move.captured & ~p.kings, piece_index(other(mover), false)) ^
                 mask_hash(move.captured & p.kings, piece_index(other(mover), true));
    theirs &= ~move.captured;
    next.kings = (next.kings & ~from & ~move.captured) | (king ? to : 0);
    next.to_move = other(mover);
    next.hash ^= k_keys.red_to_move;
    return next;
}

} // namespace quorvel::engine
