// The action and its rollback journal. An action's records wait in memory
// until it ends, so that the journal can hold the original image of every
// record it changes before the first of them reaches the data file: two
// syncs an action (the journal's, the data file's), and a third when the
// journal was just created (its directory's).
#include "datafile/journal.h"

#include <zlib.h>

#include <array>
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/letter_case.h"
#include "core/records.h"
#include "core/visit_stop.h"
#include "datafile/store.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

constexpr char k_magic[8] = {'Q', 'V', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr int k_checksum_offset = 60;
constexpr int k_name_size = 32;
constexpr const char* k_write_failure = "Unable to update data file";

using Image = std::array<char, k_record_size>;

void put32(std::string& bytes, int offset, std::uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }
void put64(std::string& bytes, int offset, std::int64_t value) { std::memcpy(&bytes[offset], &value, 8); }
std::uint32_t get32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
std::uint32_t count_in(const HeaderRecord& header) {
    return header.change_count[0] | std::uint32_t {header.change_count[1]} << 16;
}
void set_count(HeaderRecord& header, std::uint32_t count) {
    header.change_count[0] = static_cast<std::uint16_t>(count);
    header.change_count[1] = static_cast<std::uint16_t>(count >> 16);
}
std::int64_t get64(const std::string& bytes, std::size_t offset) {
    std::int64_t value;
    std::memcpy(&value, bytes.data() + offset, 8);
    return value;
}

// Covers bytes 0 to 59 and the entries up to entries_end, leaving out the checksum's own field.
// What lies behind the entries does not count, so leftovers of an earlier, longer journal do no
// harm.
std::uint32_t checksum(const std::string& bytes, std::size_t entries_end) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), k_checksum_offset);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()) + k_journal_header_size,
                static_cast<uInt>(entries_end - k_journal_header_size));
    return static_cast<std::uint32_t>(crc);
}

std::size_t entries_end(const std::string& bytes) {
    return k_journal_header_size + static_cast<std::size_t>(get32(bytes, 12)) * k_journal_entry_size;
}

// A name in the data file's directory, no path.
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A file of the action as it was before it (journal.h).
struct OldFile {
    std::string name;
    bool existed = false;
    std::string_view bytes;
};

// The files of a version 2 journal's action from `at` on, and where they
// end; false when they are cut short or are none an action could write.
bool read_old_files(const std::string& b, std::size_t at, std::vector<OldFile>& files, std::size_t& end) {
    if (b.size() < at + 4) return false;
    const std::uint32_t count = get32(b, at);
    if (count > k_journal_most_files) return false;
    at += 4;
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (b.size() < at + k_journal_file_name_size + 8) return false;
        OldFile file;
        file.name.assign(b.data() + at, strnlen(b.data() + at, k_journal_file_name_size));
        const std::int64_t length = get64(b, at + k_journal_file_name_size);
        at += k_journal_file_name_size + 8;
        if (!plain_name(file.name) || length < -1 || length > static_cast<std::int64_t>(k_journal_files_limit))
            return false;
        file.existed = length >= 0;
        const auto size = static_cast<std::size_t>(std::max<std::int64_t>(length, 0));
        total += size;
        if (total > k_journal_files_limit || b.size() < at + size) return false;
        file.bytes = std::string_view(b).substr(at, size);
        at += size;
        files.push_back(std::move(file));
    }
    end = at;
    return true;
}

struct Reading {
    JournalFound found = JournalFound::absent;
    std::string bytes;
    int record = 0; // the record past the end
};

// What the journal's bytes are for the data file of that name and stamp.
Reading classify(std::string bytes, const std::string& data_name, std::uint32_t data_stamp) {
    Reading j;
    j.bytes = std::move(bytes);
    j.found = JournalFound::incomplete;
    const std::string& b = j.bytes;
    if (b.size() < k_journal_header_size) return j;
    if (b.compare(0, sizeof k_magic, std::string(sizeof k_magic, '\0')) == 0) {
        j.found = JournalFound::cleared;
        return j;
    }
    if (b.compare(0, sizeof k_magic, k_magic, sizeof k_magic) != 0 || get32(b, 8) == 0) return j;
    if (get32(b, 8) > k_journal_version) {
        j.found = JournalFound::newer;
        return j;
    }
    const std::uint32_t entries = get32(b, 12);
    if (entries > k_highest_record + 1) return j;
    std::size_t end = entries_end(b);
    if (b.size() < end) return j;
    std::vector<OldFile> files;
    if (get32(b, 8) >= 2 && !read_old_files(b, end, files, end)) return j;
    if (checksum(b, end) != get32(b, k_checksum_offset)) return j;
    const std::string name(b.data() + 28, strnlen(b.data() + 28, k_name_size));
    if (!same_ignoring_case(name, data_name) || get32(b, 24) != data_stamp) {
        j.found = JournalFound::foreign;
        return j;
    }
    const std::int64_t length = get64(b, 16);
    if (length < 0 || length > k_longest_data_file) {
        j.found = JournalFound::too_long;
        return j;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = k_journal_header_size + i * std::size_t {k_journal_entry_size};
        const auto n = static_cast<std::int32_t>(get32(b, at));
        if (n < 0 || (static_cast<std::int64_t>(n) + 1) * k_record_size > length) {
            j.found = JournalFound::past_end;
            j.record = n;
            return j;
        }
    }
    j.found = JournalFound::hot;
    return j;
}

Reading read_journal(const std::string& path, const std::string& data_name, std::uint32_t data_stamp) {
    switch (platform::entry_kind(path)) {
    case platform::Entry::none: return {};
    case platform::Entry::other: return {JournalFound::not_plain, "", 0};
    case platform::Entry::regular: break;
    }
    std::string bytes;
    if (!platform::read_plain_file(path, bytes, k_journal_size_limit)) bytes.clear();
    return classify(std::move(bytes), data_name, data_stamp);
}

// ", and NAME, NAME as they were" for the files of a hot journal's action.
std::string files_named(const std::string& bytes) {
    std::vector<OldFile> files;
    std::size_t end = 0;
    if (get32(bytes, 8) < 2 || !read_old_files(bytes, entries_end(bytes), files, end) || files.empty()) return "";
    std::string names;
    for (const OldFile& file : files) names += (names.empty() ? "" : ", ") + file.name;
    return ", and " + names + " as " + (files.size() == 1 ? "it was" : "they were");
}

constexpr char k_cleared_header[k_journal_header_size] = {};

// Removes a journal the start has dealt with; one this user may not remove
// is made harmless by clearing its header.
void remove_journal(const std::string& path) {
    if (platform::remove_file(path) == 0) return;
    const int fd = platform::open_read_write(path);
    if (fd < 0) return;
    platform::write_at(fd, 0, k_cleared_header, sizeof k_cleared_header);
    platform::sync_file(fd);
    platform::close_file(fd);
}

} // namespace

// Under its own name only: the program makes no other, and a start need
// not list the folder to look for one.
std::string Store::journal_path() const { return directory_ + k_journal_name; }

std::string Store::data_file_name() const {
    return platform::file_name_of(file_path(k_data_file_name));
}

// Record 0's stamp_time as the data file holds it: set at creation, never
// changed, so it tells this file from another of the same name.
std::uint32_t Store::data_file_stamp() {
    std::uint32_t stamp = 0;
    platform::read_at(fd_, 8, &stamp, sizeof stamp);
    return stamp;
}

// The header and the entries for the held records that the file holds now;
// records past its end need no image, the length takes them back.
std::string Store::journal_bytes(std::int64_t length) {
    std::string bytes(k_journal_header_size, '\0');
    std::uint32_t entries = 0;
    for (const auto& [n, image] : held_) {
        const std::int64_t offset = static_cast<std::int64_t>(n) * k_record_size;
        if (offset >= length) continue;
        Image original {};
        platform::read_at(fd_, offset, original.data(), k_record_size);
        std::string entry(k_journal_entry_size, '\0');
        put32(entry, 0, static_cast<std::uint32_t>(n));
        std::memcpy(&entry[4], original.data(), k_record_size);
        bytes += entry;
        ++entries;
    }
    if (!held_files_.empty()) bytes += old_files_bytes();
    std::memcpy(&bytes[0], k_magic, sizeof k_magic);
    put32(bytes, 8, held_files_.empty() ? 1 : 2);
    put32(bytes, 12, entries);
    put64(bytes, 16, length);
    put32(bytes, 24, data_file_stamp());
    const std::string name = data_file_name().substr(0, k_name_size - 1);
    std::memcpy(&bytes[28], name.data(), name.size());
    put32(bytes, k_checksum_offset, checksum(bytes, bytes.size()));
    return bytes;
}

// The journal of this store, created at its first action; a journal just
// created is durable only once its directory is.
bool Store::open_journal() {
    const std::string path = journal_path();
    if (journal_fd_ >= 0 && journal_path_ == path) return true;
    if (journal_fd_ >= 0) platform::close_file(journal_fd_);
    bool created = false;
    journal_fd_ = platform::open_or_create(path, created);
    journal_path_ = path;
    if (journal_fd_ < 0) return false;
    return !created || platform::sync_directory(directory_) == 0;
}

bool Store::write_journal(const std::string& bytes) {
    return open_journal() &&
           platform::write_at(journal_fd_, 0, bytes.data(), bytes.size()) == static_cast<long>(bytes.size()) &&
           platform::sync_file(journal_fd_) == 0;
}

void Store::clear_journal_header() {
    if (journal_fd_ >= 0) platform::write_at(journal_fd_, 0, k_cleared_header, sizeof k_cleared_header);
}

// Writes the journal's images back and gives the file its old length.
bool Store::put_images_back(const std::string& bytes) {
    forget();
    const std::uint32_t entries = get32(bytes, 12);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = k_journal_header_size + static_cast<std::size_t>(i) * k_journal_entry_size;
        const std::int64_t offset = static_cast<std::int64_t>(get32(bytes, at)) * k_record_size;
        if (platform::write_at(fd_, offset, bytes.data() + at + 4, k_record_size) != k_record_size) return false;
    }
    return platform::truncate_file(fd_, get64(bytes, 16)) == 0 && platform::sync_file(fd_) == 0;
}

// The files of the action as they are before it, for the journal; a file
// that is a link or no regular file, or too large, ends the action.
std::string Store::old_files_bytes() {
    std::string bytes(4, '\0');
    put32(bytes, 0, static_cast<std::uint32_t>(held_files_.size()));
    std::size_t total = 0;
    for (const auto& [name, text] : held_files_) {
        const std::string path = directory_ + name;
        std::string old;
        std::int64_t length = -1;
        switch (platform::entry_kind(path)) {
        case platform::Entry::none: break;
        case platform::Entry::other:
            log_line(format("%s is a symbolic link or no regular file: not followed, nothing written", path.c_str()));
            write_failed(format("%s is a symbolic link or no regular file: refused", name.c_str()).c_str());
        case platform::Entry::regular:
            if (!platform::read_plain_file(path, old, k_journal_files_limit + 1)) write_failed(k_write_failure);
            length = static_cast<std::int64_t>(old.size());
            break;
        }
        total += old.size();
        if (total > k_journal_files_limit) write_failed(format("%s is too large", name.c_str()).c_str());
        std::string entry(k_journal_file_name_size + 8, '\0');
        std::memcpy(&entry[0], name.data(), name.size());
        put64(entry, k_journal_file_name_size, length);
        bytes += entry;
        bytes += old;
    }
    return bytes;
}

// Writes the files of the action whole, each renamed into place.
bool Store::write_held_files() {
    for (const auto& [name, text] : held_files_)
        if (platform::save_file(directory_ + name, {text}) != platform::Placed::placed) return false;
    return true;
}

// Gives the files of the journal's action back what they held before it.
bool Store::put_files_back(const std::string& bytes) {
    std::vector<OldFile> files;
    std::size_t end = 0;
    if (get32(bytes, 8) < 2) return true;
    if (!read_old_files(bytes, entries_end(bytes), files, end)) return false;
    for (const OldFile& file : files) {
        const std::string path = directory_ + file.name;
        if (file.existed ? platform::save_file(path, {file.bytes}) != platform::Placed::placed
                         : platform::remove_file(path) != 0 && platform::entry_kind(path) != platform::Entry::none)
            return false;
    }
    return files.empty() || platform::sync_directory(directory_) == 0;
}

void Store::write_failed(const char* text) {
    rollback();
    unlock_after_writing();
    fatal_error(text);
}

const void* Store::held_record(int n) const {
    auto it = held_.find(n);
    return it == held_.end() ? nullptr : it->second.data();
}

void Store::hold_record(int n, const void* record) { std::memcpy(held_[n].data(), record, k_record_size); }

std::int64_t Store::action_file_length() {
    std::int64_t length = platform::file_length(fd_);
    if (!held_.empty()) {
        const std::int64_t last = held_.rbegin()->first;
        length = std::max(length, (last + 1) * k_record_size);
    }
    return length;
}

// A counted file counts an action that changes it: the header goes with the
// action, its count one past the file's (past the action's own when the
// action started the count). The count never comes back to 0.
void Store::count_change() {
    if (held_.empty()) return;
    HeaderRecord on_file {};
    if (!cache_.read(fd_, 0, &on_file)) return;
    const auto held = held_.find(0);
    HeaderRecord written = on_file;
    if (held != held_.end()) std::memcpy(&written, held->second.data(), k_record_size);
    std::uint32_t count = count_in(on_file) != 0 ? count_in(on_file) : count_in(written);
    if (count == 0) return;
    count = count == UINT32_MAX ? 1 : count + 1;
    set_count(written, count);
    set_count(header_, count);
    hold_record(0, &written);
}

void Store::end_action() {
    if (units_ > 0) return;
    if (fd_ < 0) {
        rollback();
        return;
    }
    // A record written back as the file holds it changes nothing: it needs
    // neither the journal nor a write, and an action of only such records
    // (the caller's record at every start) costs no sync.
    std::erase_if(held_, [this](const auto& entry) {
        Image on_file;
        return cache_.read(fd_, entry.first, on_file.data()) && on_file == entry.second;
    });
    count_change();
    if (!held_.empty() || !held_files_.empty()) {
        lock_for_writing();
        const std::string journal = journal_bytes(platform::file_length(fd_));
        if (!write_journal(journal)) {
            clear_journal_header(); // the data file is as it was; no start needs the journal
            if (platform::entry_kind(journal_path()) == platform::Entry::other) {
                log_line(format("%s is a symbolic link or no regular file: not followed, nothing written",
                                journal_path().c_str()));
                write_failed("quorvel.jnl is a symbolic link or no regular file: refused");
            }
            write_failed(k_write_failure);
        }
        for (const auto& [n, image] : held_) {
            if (platform::write_at(fd_, static_cast<std::int64_t>(n) * k_record_size, image.data(), k_record_size) !=
                k_record_size) {
                if (put_images_back(journal)) clear_journal_header(); // else the next start rolls it back
                write_failed(k_write_failure);
            }
            cache_.wrote(n, image.data());
        }
        if ((!held_.empty() && platform::sync_file(fd_) != 0) || !write_held_files()) {
            if (put_images_back(journal) && put_files_back(journal)) clear_journal_header();
            write_failed(k_write_failure);
        }
        clear_journal_header();
        held_.clear();
        held_files_.clear();
        unlock_after_writing();
    }
    // The action stands: its log lines follow it.
    std::vector<std::string> lines;
    lines.swap(held_lines_);
    for (const std::string& line : lines) append_log(line);
}

void Store::commit() { end_action(); }

void Store::write_with_action(const std::string& name, std::string text) {
    // What the journal's layout holds, or a start could not put it back.
    if (!plain_name(name) || name.size() >= k_journal_file_name_size ||
        (held_files_.size() >= k_journal_most_files && !held_files_.count(name)))
        fail(k_write_failure);
    held_files_[name] = std::move(text);
}

void Store::rollback() {
    held_.clear();
    held_files_.clear();
    held_lines_.clear();
    units_ = 0;
}

Store::Action::Action(Store& store) : store_(store), exceptions_(std::uncaught_exceptions()) { ++store_.units_; }

Store::Action::~Action() noexcept(false) {
    if (closed_ || store_.units_ == 0) return; // closed, abandoned, or dropped with an inner one
    if (std::uncaught_exceptions() > exceptions_)
        store_.rollback(); // a stop unwinds it: its writes fall
    else if (--store_.units_ == 0)
        store_.end_action();
}

void Store::Action::close() {
    if (closed_) return;
    closed_ = true;
    if (store_.units_ > 0 && --store_.units_ == 0) store_.end_action();
}

bool Store::abandon() {
    if (units_ == 0) return false;
    rollback();
    // What the action changed in memory goes with it.
    read(0, header_);
    return true;
}

bool Store::write_new_file() {
    forget();
    count_change();
    bool written = true;
    for (const auto& [n, image] : held_)
        written = written && platform::write_at(fd_, static_cast<std::int64_t>(n) * k_record_size, image.data(),
                                                k_record_size) == k_record_size;
    rollback(); // written or not, the records are no action's to end
    return written && platform::sync_file(fd_) == 0;
}

std::uint32_t Store::change_count() const { return count_in(header_); }

void Store::count_changes() {
    if (change_count() != 0) return;
    set_count(header_, 1);
    write(0, header_);
}

void Store::lock_for_writing() {
    auto& os = platform::os();
    const std::int64_t deadline = os.monotonic_ms() + waits.write_lock_ms;
    while (platform::try_lock_byte(fd_, k_action_lock_offset, platform::LockKind::exclusive) ==
           platform::LockResult::busy) {
        if (os.monotonic_ms() >= deadline) fail(k_write_failure);
        os.sleep_ms(1);
    }
}

void Store::unlock_after_writing() { platform::unlock_byte(fd_, k_action_lock_offset); }

bool Store::lock_for_reading(std::int64_t wait_ms) {
    auto& os = platform::os();
    const std::int64_t deadline = os.monotonic_ms() + wait_ms;
    while (platform::try_lock_byte(fd_, k_action_lock_offset, platform::LockKind::shared) ==
           platform::LockResult::busy) {
        if (os.monotonic_ms() >= deadline) return false;
        os.sleep_ms(5);
    }
    return true;
}

void Store::recover_journal() {
    const std::string path = journal_path();
    const Reading j = read_journal(path, data_file_name(), data_file_stamp());
    switch (j.found) {
    case JournalFound::absent: return;
    case JournalFound::cleared: // the last action stood; only its journal was left
        platform::remove_file(path);
        return;
    case JournalFound::incomplete:
        log_line("quorvel.jnl was never completed, so the data file was not touched: removed");
        break;
    case JournalFound::foreign: log_line("quorvel.jnl belongs to another data file: removed, not applied"); break;
    case JournalFound::past_end:
        log_line(format("quorvel.jnl names record %d, past the end of the data file: removed, not applied", j.record));
        break;
    case JournalFound::not_plain:
        log_line("quorvel.jnl is a symbolic link or no regular file: not followed, removed");
        break;
    case JournalFound::too_long: {
        const std::string aside = file_path(k_rejected_journal_name);
        const bool kept = platform::replace_file(path, aside);
        log_line(format("quorvel.jnl claims a data file of %lld bytes, more than one can hold (%d records): not "
                        "applied, %s",
                        static_cast<long long>(get64(j.bytes, 16)), k_highest_record + 1,
                        kept ? format("kept as %s", aside.c_str()).c_str() : "removed"));
        if (kept) return;
        break;
    }
    case JournalFound::newer:
        log_line("quorvel.jnl was written by a newer version of Quorvel: left alone");
        fatal_error("quorvel.jnl was written by a newer version of Quorvel");
    case JournalFound::hot:
        if (!put_images_back(j.bytes) || !put_files_back(j.bytes)) fatal_error(k_write_failure);
        log_line(format("An interrupted action was rolled back: %u saved record%s put back, the file %lld bytes "
                        "long%s",
                        get32(j.bytes, 12), get32(j.bytes, 12) == 1 ? "" : "s",
                        static_cast<long long>(get64(j.bytes, 16)), files_named(j.bytes).c_str()));
        break;
    }
    remove_journal(path);
}

Rollback rolled_back(const std::string& journal, const std::string& data, const std::string& data_name) {
    std::uint32_t stamp = 0;
    if (data.size() >= 12) std::memcpy(&stamp, data.data() + 8, sizeof stamp);
    const Reading j = classify(journal, data_name, stamp);
    Rollback rollback {j.found, data, {}};
    if (j.found != JournalFound::hot) return rollback;
    std::string& bytes = rollback.bytes;
    for (std::uint32_t i = 0; i < get32(j.bytes, 12); ++i) {
        const std::size_t at = k_journal_header_size + static_cast<std::size_t>(i) * k_journal_entry_size;
        const std::size_t offset = static_cast<std::size_t>(get32(j.bytes, at)) * k_record_size;
        if (bytes.size() < offset + k_record_size) bytes.resize(offset + k_record_size, '\0');
        bytes.replace(offset, k_record_size, j.bytes, at + 4, k_record_size);
    }
    bytes.resize(static_cast<std::size_t>(get64(j.bytes, 16)), '\0');
    std::vector<OldFile> files;
    std::size_t end = 0;
    if (get32(j.bytes, 8) >= 2 && read_old_files(j.bytes, entries_end(j.bytes), files, end))
        for (const OldFile& file : files)
            rollback.files[file.name] =
                file.existed ? std::optional<std::string>(std::string(file.bytes)) : std::nullopt;
    return rollback;
}

bool Store::journal_is_hot() {
    const JournalFound found = read_journal(journal_path(), data_file_name(), data_file_stamp()).found;
    return found == JournalFound::hot || found == JournalFound::newer;
}

void Store::close_journal() {
    if (units_ > 0)
        rollback();
    else
        end_action();
    if (journal_fd_ >= 0) {
        platform::close_file(journal_fd_);
        platform::remove_file(journal_path_);
        journal_fd_ = -1;
    }
}

} // namespace quorvel::datafile
