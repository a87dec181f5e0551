// A power-of-two array of buckets, indexed by the hash's low bits.
#include "engine/transposition.h"

namespace quorvel::engine {

// Packs a move into 32 bits. With squares 0..31, from + 1 and to + 1 lie in 1..32 and take
// separate six-bit fields: from 8 to 12 without a capture gives 9 ^ (13 << 6) = 841.
std::uint32_t move_key(const Move& m) {
    const std::uint32_t key = (m.captured * 2654435761u) ^ static_cast<std::uint32_t>(m.from + 1) ^
                              (static_cast<std::uint32_t>(m.to + 1) << 6);
    // 0 means "no move" in a TableEntry, so no real move may have it.
    return key == 0 ? 1 : key;
}

// Takes the largest power of two of buckets that fits, at least one, so that mask_ can pick an
// index.
TranspositionTable::TranspositionTable(int megabytes) {
    std::uint64_t count = 1;
    while (count * 2 * sizeof(Bucket) <= static_cast<std::uint64_t>(megabytes) << 20) count *= 2;
    buckets_.reset(new Bucket[count]());
    mask_ = count - 1;
}

// The pointer leads into the bucket itself, so a later store() may change what it shows.
const TableEntry* TranspositionTable::find(std::uint64_t hash) const {
    const Bucket& b = buckets_[hash & mask_];
    const auto check = static_cast<std::uint32_t>(hash >> 32);
    if (b.deep.bound != Bound::none && b.deep.check == check) return &b.deep;
    if (b.recent.bound != Bound::none && b.recent.check == check) return &b.recent;
    return nullptr;
}

void TranspositionTable::store(std::uint64_t hash, const TableEntry& entry) {
    Bucket& b = buckets_[hash & mask_];
    TableEntry e = entry;
    e.check = static_cast<std::uint32_t>(hash >> 32);
    // The deep entry gives way when it is empty, of the same position or no deeper: over a depth
    // of 6, another position's 6 replaces it, while its 4 goes to recent.
    if (b.deep.bound == Bound::none || b.deep.check == e.check || e.depth >= b.deep.depth) {
        // A result without a move keeps the move already known for this position, which the search
        // can still try first.
        if (b.deep.check == e.check && e.move_key == 0) e.move_key = b.deep.move_key;
        b.deep = e;
    } else {
        b.recent = e;
    }
}

} // namespace quorvel::engine
