// The record store. Records move whole. A read takes the first of: what
// the action under way has written, held until the action ends (journal.h);
// the record cache's copy (record_cache.h); the file, fetched by the cache
// in blocks. The cache only ever holds bytes the file holds: an action's
// records reach it as they are written to the file, so a dropped action
// leaves nothing in it, and whatever puts other bytes in the file (a
// rollback, a new file) empties it. Besides, the store keeps its copy of
// the header. The lock on the open file keeps a second copy of the program
// out for as long as the visit runs.
#include "datafile/store.h"

#include <cstring>

#include "core/format.h"
#include "core/visit_stop.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

constexpr std::int64_t k_lock_retry_ms = 100;

RecordPrefix& prefix(void* buffer) { return *static_cast<RecordPrefix*>(buffer); }
const RecordPrefix& prefix(const void* buffer) { return *static_cast<const RecordPrefix*>(buffer); }

StoredTime now() { return static_cast<StoredTime>(platform::os().wall_time()); }

std::int64_t offset_of(int n) { return static_cast<std::int64_t>(n) * k_record_size; }

} // namespace

std::string program_file_path(const std::string& program_path, const std::string& name) {
    return platform::find_file(platform::program_directory(program_path), name);
}

namespace {

struct TextFile {
    std::string path; // "" for none
    bool installed = false;
};

TextFile find_text_file(const std::string& program_path, const std::string& name) {
    const std::string own = platform::folder_of(program_path);
    const std::string data = platform::program_directory(program_path);
    if (data != own) {
        const std::string path = platform::find_file(data, name);
        if (platform::entry_kind(path) == platform::Entry::regular) return {path, false};
    }
    const std::string installed = platform::find_file(own, name);
    return platform::is_regular_file(installed) ? TextFile {installed, true} : TextFile {};
}

} // namespace

std::string program_text_path(const std::string& program_path, const std::string& name) {
    return find_text_file(program_path, name).path;
}

bool read_program_text(const std::string& program_path, const std::string& name, std::string& content,
                       std::size_t limit) {
    const TextFile file = find_text_file(program_path, name);
    if (file.path.empty()) return false;
    return file.installed ? platform::read_file(file.path, content, limit)
                          : platform::read_plain_file(file.path, content, limit);
}

ListWalk::ListWalk(Store& store) : store_(store), limit_(store.record_count()) {}

void ListWalk::step(int n, const void* record) {
    if (++visited_ > limit_) store_.file_error(n, "Record points to itself", record);
}

Store::Store() = default;

Store::~Store() {
    // A store that goes while a stop unwinds leaves the action to fall.
    if (std::uncaught_exceptions() > 0) rollback();
    try {
        close();
    } catch (const VisitStop&) {
        // The action could not be written: the journal takes it back.
    }
}

std::string Store::file_path(const std::string& name) const { return platform::find_file(directory_, name); }

void Store::forget() {
    cache_.forget();
    players_seen = {};
}

// A failure of the store ends the visit; the action under way falls.
void Store::fail(const char* text) {
    rollback();
    fatal_error(text);
}

void Store::stop(const std::string& text, int exit_code) {
    rollback();
    stop_visit(text, exit_code);
}

// Waits for the visit lock of the open data file, telling the caller at
// once and showing a dot for every second of the wait; ends the run with 0
// when another copy keeps it.
void Store::lock_for_visit(const WaitNotice& notice) {
    auto& os = platform::os();
    const std::int64_t start = os.monotonic_ms();
    const std::int64_t deadline = start + waits.visit_ms;
    std::int64_t next_dot = start + 1000;
    bool waiting = false;
    while (platform::try_lock(fd_, platform::LockKind::exclusive) == platform::LockResult::busy) {
        const std::int64_t now_ms = os.monotonic_ms();
        if (now_ms >= deadline)
            stop("\r\n\r\nQuorvel is being played on another node.\r\n"
                 "Please try again in a few minutes.\r\n\r\n",
                 0);
        if (!waiting) {
            // The header, read without the lock only to choose the line; it
            // is read again once the lock is held.
            HeaderRecord header {};
            if (platform::read_at(fd_, 0, &header, k_record_size) != k_record_size) header = HeaderRecord {};
            if (notice.begin) notice.begin(header);
            waiting = true;
        } else if (now_ms >= next_dot) {
            if (notice.dot) notice.dot();
            next_dot += 1000;
        }
        os.sleep_ms(k_lock_retry_ms);
    }
}

void Store::set_new_file_defaults() {
    HeaderRecord& h = header_;
    h = HeaderRecord {};
    h.stamp_time = now();
    h.daily_minutes = 30;
    h.idle_minutes = 5;
    h.max_games = 5;
    h.keep_days = 7;
    h.reserved_time = h.stamp_time;
    h.loops_per_second = platform::os().clock_polls_per_second();
    h.file_version = k_current_version;
    set_filler(h, type_header);
}

// Writes a new file under a temporary name and renames it into place, so
// that no other copy ever opens a file without its header. True when this
// store made the file (it is open, and a visit holds it); false when another
// copy was quicker, whose file is then to be opened.
bool Store::create(const std::string& path, Access access) {
    static const char* const k_cannot_create = "Data file can't be created!\r\n";
    std::string temporary;
    int fd = platform::create_temporary_file(directory_, temporary);
    if (fd < 0) stop(k_cannot_create, 255);
    if (access == Access::visit) platform::try_lock(fd, platform::LockKind::exclusive); // nobody can see it yet
    fd_ = fd;
    set_new_file_defaults();
    write(0, header_);
    if (!write_new_file()) {
        close();
        platform::remove_file(temporary);
        stop(k_cannot_create, 255);
    }
    switch (platform::place_file(temporary, path)) {
    case platform::Placed::placed:
        // Until its directory is durable the name may yet be lost: a file
        // whose name may vanish is no place for a visit's actions.
        if (platform::sync_directory(directory_) != 0) break;
        return true;
    case platform::Placed::already_there:
        close();
        return false;
    case platform::Placed::failed:
        break;
    }
    close();
    stop(k_cannot_create, 255);
}

bool Store::open(const std::string& program_path, Access access, const WaitNotice& notice) {
    rollback();
    attached_ = false;
    directory_ = platform::program_directory(program_path);
    const std::string path = file_path(k_data_file_name);
    for (;;) {
        fd_ = platform::open_read_write(path);
        if (fd_ < 0) {
            const std::string reason = platform::last_error_text();
            const platform::Entry entry = platform::entry_kind(path);
            if (entry == platform::Entry::other)
                log_line(format("%s is a symbolic link or no regular file: not followed, nothing written",
                                path.c_str()));
            // The usual mistake when nodes run as different users: the file
            // is there, but not for this one.
            if (entry != platform::Entry::none)
                stop(format("Data file %s can't be opened for reading and writing: %s\r\n", path.c_str(),
                            reason.c_str()),
                     255);
        }
        if (fd_ < 0 && !create(path, access)) {
            fd_ = platform::open_read_write(path);
            if (fd_ < 0) stop("Data file can't be created!\r\n", 255);
        }
        if (access != Access::visit) break;
        lock_for_visit(notice);
        // A repair that ended while this copy waited has put its file under
        // the name: the file waited for is no longer the data file.
        if (platform::names_open_file(fd_, path)) break;
        close();
    }
    if (access == Access::visit) {
        lock_for_writing();
        recover_journal();
        unlock_after_writing();
    } else if (!lock_for_reading(waits.notices_ms) || journal_is_hot()) {
        close();
        return false;
    }
    forget(); // only what the file holds once it is ours
    read(0, header_);
    return true;
}

void Store::attach(int fd, const std::string& directory) {
    rollback();
    forget(); // what the store read before was another file's
    fd_ = fd;
    attached_ = true;
    directory_ = directory;
}

int Store::close() {
    int result = 0;
    if (fd_ != -1) {
        close_journal();
        if (!attached_) {
            result = platform::close_file(fd_);
            platform::remove_stale_temporary_files(directory_); // at the end, where no caller waits for it
        }
    }
    rollback();
    fd_ = -1;
    attached_ = false;
    forget();
    return result;
}

std::int64_t Store::record_count() {
    std::int64_t length = action_file_length();
    return length < 0 ? 0 : length / k_record_size;
}

int Store::read_bytes(int n, void* buffer) {
    if (const void* held = held_record(n))
        std::memcpy(buffer, held, k_record_size);
    else if (!cache_.read(fd_, n, buffer))
        fail("Error reading data file");
    if (prefix(buffer).record_number != n) file_error(n, "Incorrect read, number in record is incorrect", buffer);
    return k_record_size;
}

int Store::write_bytes(int n, void* buffer) {
    HeaderRecord& header = header_;
    if (n == -1) {
        if (header.list_head[type_free] != 0) {
            n = header.list_head[type_free];
            AnyRecord reused;
            read(n, reused);
            if (reused.next_record == 0) {
                header.list_head[type_free] = 0;
                header.list_tail[type_free] = 0;
            } else {
                header.list_head[type_free] = reused.next_record;
                AnyRecord next;
                read(reused.next_record, next);
                next.prev_record = 0;
                write(next.record_number, next);
            }
            write(0, header);
        } else {
            std::int64_t end = record_count();
            if (end > k_highest_record) fail("too many records, aborting . . .");
            n = static_cast<int>(end);
        }
    }
    prefix(buffer).record_number = static_cast<std::int16_t>(n);
    check_before_write(n, buffer);
    hold_record(n, buffer); // the file gets it when the action ends
    return n;
}

void Store::check_before_write(int n, const void* buffer) {
    const RecordPrefix& p = prefix(buffer);
    const char* failure = nullptr;
    if (offset_of(n) > action_file_length())
        failure = "Seek past end of file";
    else if (p.record_number != n)
        failure = "Incorrect record number in record";
    else if (n != 0 && (p.next_record == n || p.prev_record == n))
        failure = "Record points to itself";
    else if (n == 0 && (p.record_type != type_header || std::memcmp(buffer, &header_, k_record_size) != 0))
        failure = "Cannot write invalid file header";
    else if (!filler_is_intact(buffer))
        failure = "Filler incorrect in record";
    if (failure) file_error(n, failure, buffer);
}

bool filler_is_intact(const void* buffer) {
    const int type = prefix(buffer).record_type;
    if (type == type_move) return true;
    if (type < 0 || type >= k_type_count) return false; // no such type: nothing of it may be written
    const Filler& f = k_fillers[type];
    const char* bytes = static_cast<const char*>(buffer);
    for (int i = f.offset; i < f.offset + f.length; ++i)
        if (bytes[i] != f.letter) return false;
    return true;
}

int Store::add_bytes(void* buffer) {
    HeaderRecord& header = header_;
    RecordPrefix& p = prefix(buffer);
    const int t = p.record_type;
    p.next_record = 0;
    p.stamp_time = now();
    if (header.list_head[t] == 0) {
        p.prev_record = 0;
        int n = write_bytes(-1, buffer);
        header.list_head[t] = static_cast<std::int16_t>(n);
        header.list_tail[t] = static_cast<std::int16_t>(n);
    } else {
        const int old_tail = header.list_tail[t];
        p.prev_record = static_cast<std::int16_t>(old_tail);
        int n = write_bytes(-1, buffer);
        header.list_tail[t] = static_cast<std::int16_t>(n);
        AnyRecord tail;
        read(old_tail, tail);
        tail.next_record = static_cast<std::int16_t>(n);
        write(old_tail, tail);
    }
    write(0, header);
    return p.record_number;
}

void Store::free(int n) {
    HeaderRecord& header = header_;
    AnyRecord r;
    read(n, r);
    const int t = r.record_type;
    if (t == type_free) return;
    // The lists are indexed by type: a record of no list type cannot be
    // unlinked, and the filler test refuses it.
    if (t <= type_header || t >= k_type_count) file_error(n, "Filler incorrect in record", &r);

    const bool head = header.list_head[t] == n;
    const bool tail = header.list_tail[t] == n;
    if (head && tail) {
        header.list_head[t] = 0;
        header.list_tail[t] = 0;
    } else if (head) {
        header.list_head[t] = r.next_record;
        AnyRecord next;
        read(r.next_record, next);
        next.prev_record = 0;
        write(r.next_record, next);
    } else if (tail) {
        header.list_tail[t] = r.prev_record;
        AnyRecord prev;
        read(r.prev_record, prev);
        prev.next_record = 0;
        write(r.prev_record, prev);
    } else {
        AnyRecord neighbour;
        read(r.prev_record, neighbour);
        neighbour.next_record = r.next_record;
        write(r.prev_record, neighbour);
        read(r.next_record, neighbour);
        neighbour.prev_record = r.prev_record;
        write(r.next_record, neighbour);
    }

    if (header.list_head[type_free] == 0) {
        header.list_head[type_free] = static_cast<std::int16_t>(n);
        header.list_tail[type_free] = static_cast<std::int16_t>(n);
        r.next_record = 0;
        r.prev_record = 0;
    } else {
        const int old_tail = header.list_tail[type_free];
        AnyRecord free_tail;
        read(old_tail, free_tail);
        free_tail.next_record = static_cast<std::int16_t>(n);
        write(old_tail, free_tail);
        r.prev_record = static_cast<std::int16_t>(old_tail);
        r.next_record = 0;
        header.list_tail[type_free] = static_cast<std::int16_t>(n);
    }

    set_filler(r, type_free);
    r.record_type = type_free;
    write(n, r);
    write(0, header);
}

} // namespace quorvel::datafile
