// Records read in blocks. While the store holds the data file locked,
// nobody else changes it, so a read may fetch a run of neighbouring records
// in one call and serve the next reads from it. The cache holds what the
// file holds: whatever writes a record into the file (an action that ends,
// journal.h) tells it, and it keeps its copy equal to what was written, so
// no copy read before a write is used after it. Where it stands in a read,
// after the action's held records, is told in store.cpp. Each store has
// its own.
#pragma once

#include <cstdint>
#include <memory>

namespace quorvel::datafile {

class RecordCache {
public:
    RecordCache();
    ~RecordCache();

    // Fills the buffer with record n of the open file `fd`; false when the
    // file holds no whole record n.
    bool read(int fd, int n, void* buffer);

    // Record n, at most one past the last one, has been written with
    // `buffer`.
    void wrote(int n, const void* buffer);

    // Drops every copy: a file was opened, closed, or written in a way the
    // cache is not told of (a rollback, a new file).
    void forget();

private:
    struct Block;
    Block* holding(int first);
    Block& least_used();
    std::unique_ptr<Block[]> blocks_;
    std::uint64_t reads_ = 0;
};

} // namespace quorvel::datafile
