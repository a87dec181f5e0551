// The record cache: a few blocks of consecutive records, each read with one
// call at a multiple of the block's length; when a block must be read and
// none is free, the one used least lately gives way. 8 blocks of 256
// records keep a walk of a whole list and the lookups made during it in
// memory, in 256 KiB.
#include "datafile/record_cache.h"

#include <cstring>

#include "core/records.h"
#include "platform/files.h"

namespace quorvel::datafile {

namespace {

constexpr int k_block_records = 256;
constexpr int k_blocks = 8;

} // namespace

struct RecordCache::Block {
    int first = -1;         // the number of its first record; -1 while it holds none
    int count = 0;          // whole records held: fewer than a block at the end of the file
    std::uint64_t used = 0; // when it last served a read
    unsigned char bytes[k_block_records * k_record_size];
};

// The blocks are made at the first read: a store that is never read (a
// sysop's command holds one for visits) costs nothing.
RecordCache::RecordCache() = default;

RecordCache::~RecordCache() = default;

RecordCache::Block* RecordCache::holding(int first) {
    if (!blocks_) return nullptr;
    for (int i = 0; i < k_blocks; ++i)
        if (blocks_[i].first == first) return &blocks_[i];
    return nullptr;
}

RecordCache::Block& RecordCache::least_used() {
    Block* oldest = &blocks_[0];
    for (int i = 0; i < k_blocks; ++i)
        if (blocks_[i].used < oldest->used) oldest = &blocks_[i];
    return *oldest;
}

bool RecordCache::read(int fd, int n, void* buffer) {
    if (n < 0) return false;
    const int first = n - n % k_block_records;
    Block* block = holding(first);
    // A record past the block's end is looked for in the file again, which
    // fails unless the file grew some other way.
    if (!block || n - first >= block->count) {
        if (!blocks_) blocks_ = std::make_unique_for_overwrite<Block[]>(k_blocks);
        if (!block) block = &least_used();
        const long got = platform::read_at(fd, static_cast<std::int64_t>(first) * k_record_size, block->bytes,
                                           sizeof block->bytes);
        block->first = first;
        block->count = got > 0 ? static_cast<int>(got / k_record_size) : 0;
    }
    block->used = ++reads_;
    if (n - first >= block->count) return false;
    std::memcpy(buffer, block->bytes + static_cast<std::size_t>(n - first) * k_record_size, k_record_size);
    return true;
}

void RecordCache::wrote(int n, const void* buffer) {
    if (n < 0) return;
    const int first = n - n % k_block_records;
    Block* block = holding(first);
    if (!block) return;
    const int index = n - first;
    if (index > block->count) {
        // Not at the end of what it holds: its copy is no longer the file's.
        block->first = -1;
        block->used = 0;
        return;
    }
    std::memcpy(block->bytes + static_cast<std::size_t>(index) * k_record_size, buffer, k_record_size);
    if (index == block->count) ++block->count; // the file grew by this record
}

void RecordCache::forget() {
    if (!blocks_) return;
    for (int i = 0; i < k_blocks; ++i) {
        blocks_[i].first = -1;
        blocks_[i].count = 0;
        blocks_[i].used = 0;
    }
}

} // namespace quorvel::datafile
