// The transposition table: what an earlier visit of a position found, in
// buckets of two (one kept for the deeper search, one always replaced).
// A search has a table of its own, so that a reply does not depend on the
// replies before it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/position.h"

namespace quorvel::engine {

enum class Bound : std::uint8_t { none, exact, lower, upper };

struct TableEntry {
    std::uint32_t check = 0;    // the hash's high half
    std::uint32_t move_key = 0; // of the best move found, 0 for none
    std::int16_t score = 0;
    std::int8_t depth = 0;
    Bound bound = Bound::none;
};

// Tells moves apart well enough to find the table's move among the legal ones.
std::uint32_t move_key(const Move& move);

class TranspositionTable {
public:
    explicit TranspositionTable(int megabytes);
    // The entry of this position; nullptr when none is stored.
    const TableEntry* find(std::uint64_t hash) const;
    void store(std::uint64_t hash, const TableEntry& entry);

private:
    struct Bucket {
        TableEntry deep;
        TableEntry recent;
    };
    std::unique_ptr<Bucket[]> buckets_;
    std::uint64_t mask_ = 0;
};

} // namespace quorvel::engine
