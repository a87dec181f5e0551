// The rollback journal, quorvel.jnl beside the data file, and the action of
// a store (store.h): everything a visit writes between two waits for a key
// (or before the exit), or what an Action spans. What an action writes is
// held in the store and read back from there until the action ends. Then,
// under the action lock, the original images of the records it changes and
// the file's length go to the journal, which is made durable first; then
// the records go to the data file, which is made durable too; clearing the
// journal's header is the moment the action stands. A start that finds a
// journal with a sound header and checksum (a hot journal) puts the images
// and the length back before anything reads the file.
//
// The journal's layout, little-endian: a 64-byte header, then one 132-byte
// entry per saved record (its number as 4 bytes, then its 128 original
// bytes).
//   0  8  "QVJOURNL"; all zero once the action stands
//   8  4  version of the layout, 1
//  12  4  entries
//  16  8  the data file's length before the action
//  24  4  the data file's stamp_time (record 0), which tells one file from another
//  28 32  the data file's name, NUL-padded
//  60  4  CRC-32 of bytes 0..59 and of everything after the header
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/records.h"

namespace quorvel::datafile {

constexpr const char* k_journal_name = "quorvel.jnl";
constexpr int k_journal_header_size = 64;
constexpr int k_journal_entry_size = 132;
constexpr std::uint32_t k_journal_version = 2; // the newest this program reads
constexpr int k_journal_file_name_size = 32;
// The most the files of one action may be, and hold together before it.
constexpr int k_journal_most_files = 8;
constexpr std::size_t k_journal_files_limit = std::size_t {64} << 20;
// The most a journal can hold: an image of every record, and the files.
constexpr std::size_t k_journal_size_limit =
    k_journal_header_size + (k_highest_record + 1) * std::size_t {k_journal_entry_size} + 4 +
    k_journal_most_files * std::size_t {k_journal_file_name_size + 8} + k_journal_files_limit;

// The action lock: an action holds it alone while it writes (and a start
// while it recovers); the log-on notices share it while they read, so they
// wait at most one action and never see half of one. It is a lock on one
// byte of the data file, far past its largest length, apart from the visit
// lock on the whole file.
constexpr std::int64_t k_action_lock_offset = std::int64_t {1} << 40;

// What a journal beside the data file is: none; one whose action stood
// (cleared) or never completed; one of a newer version; one for another
// file; one naming a record past the file's old length; one whose length is
// more than a data file can hold (no program writes it: it is kept aside,
// never applied); a symbolic link or no regular file, never followed; a hot
// one.
enum class JournalFound { absent, cleared, incomplete, newer, foreign, past_end, too_long, not_plain, hot };
constexpr const char* k_rejected_journal_name = "quorvel.jnl.rejected";
// The longest data file: every record number taken.
constexpr std::int64_t k_longest_data_file = (std::int64_t {k_highest_record} + 1) * k_record_size;

// The data file as the rollback of a start will leave it, from the bytes of
// the journal and of the file (named `data_name`, as the journal names it):
// for a hot journal the file with its images and length put back, and the
// files of its action as they were (by name; nothing: there was none), for
// any other the file as it is. Reads and writes nothing.
struct Rollback {
    JournalFound found = JournalFound::absent;
    std::string bytes;
    std::map<std::string, std::optional<std::string>> files;
};
Rollback rolled_back(const std::string& journal, const std::string& data, const std::string& data_name);

} // namespace quorvel::datafile
