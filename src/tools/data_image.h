// The data file as the sysop's tools read it: the whole file in memory,
// read once, never through the record store, so that a damaged record can
// be looked at, named and mended instead of ending the program with an
// error report. Also what every tool asks of it: records by number, the
// move history of a game up to its first break.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "game/move_chain.h"

namespace quorvel::tools {

struct DataImage {
    std::string bytes;       // the file as read, a partial last record included
    std::string_view mapped {}; // or, for a command that only looks, the file as mapped

    // The file's bytes, whichever way it was read.
    std::string_view view() const { return mapped.data() ? mapped : std::string_view(bytes); }
    // Whole records: length / 128.
    int count() const { return static_cast<int>(view().size() / k_record_size); }
    // A record number of the file other than the header's.
    bool holds(int n) const { return n >= 1 && n < count(); }
    int type_of(int n) const { return record<RecordPrefix>(n).record_type; }

    // A copy of record n seen as `Record` (the prefix alone may be asked
    // for); all zero bytes for a number outside the file.
    template <class Record>
    Record record(int n) const {
        static_assert(sizeof(Record) <= k_record_size);
        Record r {};
        if (n < 0 || n >= count()) return r;
        std::memcpy(&r, view().data() + static_cast<std::size_t>(n) * k_record_size, sizeof r);
        return r;
    }
    template <class Record>
    void put(int n, const Record& r) {
        static_assert(sizeof(Record) == k_record_size);
        if (mapped.data()) { // a copy of its own to change
            bytes.assign(mapped);
            mapped = {};
        }
        std::memcpy(bytes.data() + static_cast<std::size_t>(n) * k_record_size, &r, sizeof r);
    }
    HeaderRecord header() const { return record<HeaderRecord>(0); }
};

// The type of every record, by record number, read in one pass: for the
// tools that walk the records by type again and again, so that each walk
// reads this instead of the whole file.
std::vector<std::int16_t> record_types(const DataImage& image);

// The image's move records as links of a chain.
game::MoveRecordSource move_records(const DataImage& image);

// The moves of a game along its chain of move records, at most move_count
// of them. `broken` says why the chain ended before move_count moves, ""
// when it holds them all.
struct GameHistory {
    std::vector<MoveEntry> moves;
    std::string broken;
};
GameHistory game_history(const DataImage& image, const GameRecord& game);

// The records of the game list from its head, stopping at a record that is
// no game, one met twice or one outside the file.
std::vector<int> game_list(const DataImage& image);

// What a game's note chain 0..3 holds: "messages from red", ...
const char* note_chain_name(int chain);

// A text field of a record: the bytes up to the first NUL, at most `size`.
std::string field_text(const char* field, std::size_t size);

} // namespace quorvel::tools
