// The rollback journal, quorvel.jnl beside the data file, and the action:
// everything the door writes between two waits for a key (or before the
// exit). What an action writes is held here and read back from here until
// the action ends. Then, under the action lock, the original images of the
// records it changes and the file's length go to the journal, which is made
// durable first; then the records go to the data file, which is made durable
// too; clearing the journal's header is the moment the action stands. A start
// that finds a journal with a sound header and checksum (a hot journal) puts
// the images and the length back before anything reads the file.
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
//  60  4  CRC-32 of bytes 0..59 and of every entry
#pragma once

#include <cstdint>
#include <string>

#include "core/records.h"

namespace quorvel::datafile {

constexpr const char* k_journal_name = "quorvel.jnl";
constexpr int k_journal_header_size = 64;
constexpr int k_journal_entry_size = 132;
constexpr std::uint32_t k_journal_version = 1;
// The most a journal can hold: an image of every record.
constexpr std::size_t k_journal_size_limit =
    k_journal_header_size + (k_highest_record + 1) * std::size_t {k_journal_entry_size};

// What the action has written to record n so far, or nullptr.
const void* held_record(int n);
void hold_record(int n, const void* record);
// The data file's length as the action sees it: records it appended count.
std::int64_t action_file_length();

// Ends the action: its records reach the data file as one. Nothing happens
// while an ActionUnit is open or when nothing was written.
void end_action();
// Forgets what the action wrote: the data file stays as it was before it.
void drop_action();

// A larger unit: the writes of a dialogue that must stand or fall together
// across its prompts. While one is open a wait for a key ends no action; the
// outermost one ends the action when it closes. A visit that ends inside a
// unit drops its writes (abandon_unit).
class ActionUnit {
public:
    ActionUnit();
    ~ActionUnit() noexcept(false);
    ActionUnit(const ActionUnit&) = delete;
    ActionUnit& operator=(const ActionUnit&) = delete;
};
// Drops the writes of the open units, if any, and closes them; true when
// there were any.
bool abandon_unit();

// Writes the held records straight into a new file nobody else sees yet, and
// makes it durable; no journal is needed for it. False on a failure.
bool write_new_file(int fd);

// The action lock: an action holds it alone while it writes (and a start
// while it recovers); the log-on notices share it while they read, so they
// wait at most one action and never see half of one. It is a lock on one
// byte of the data file, far past its largest length, apart from the visit
// lock on the whole file.
constexpr std::int64_t k_action_lock_offset = std::int64_t {1} << 40;
void lock_for_writing();
void unlock_after_writing();
// Shared, waiting up to `wait_ms`; false when it could not be had.
bool lock_for_reading(std::int64_t wait_ms);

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
// for a hot journal the file with its images and length put back, for any
// other the file as it is. Reads and writes nothing.
struct Rollback {
    JournalFound found = JournalFound::absent;
    std::string bytes;
};
Rollback rolled_back(const std::string& journal, const std::string& data, const std::string& data_name);

// Under the visit lock and the action lock, before anything reads the file:
// rolls a hot journal back, removes any other (one too long is renamed to
// quorvel.jnl.rejected instead), and logs what it did. A journal that cannot
// be removed (a sticky folder, another user's file) has its header cleared
// instead, so that no later start rolls it back again. A journal of a newer
// version is left alone and ends the program.
void recover_journal();
// A hot journal (or one this version cannot read) lies beside the file.
bool journal_is_hot();
// Ends the action and removes the journal; at the close of the data file.
void close_journal();

} // namespace quorvel::datafile
