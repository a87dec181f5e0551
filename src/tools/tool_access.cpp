// Opening the data file for a sysop's command. A repair puts a new file in
// place by renaming it, so a lock won on a file that is no longer the data
// file is let go and the file opened again. A hot journal is not rolled
// back here, only applied to the image: the file is left as it is.
#include "tools/tool_access.h"

#include <cstdio>

#include "core/format.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "datafile/upgrade.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quorvel::tools {

namespace {

// Opens the data file, locks it, reads it whole and applies a journal beside it to the copy in
// memory. open_locked runs these steps in that order, because bytes read before the lock could
// still change. Each way it can end is an Opened value, which opened_text and opened_exit_code
// turn into a command's message and exit code. The descriptor stays in the LockedFile, whose
// destructor closes it, also after a failure.
constexpr std::int64_t k_wait_ms = 2000; // as long as the log-on notices wait
constexpr std::int64_t k_retry_ms = 100;

// Tries the lock until it is won or the wait is over.
template <class Attempt>
bool won_in_time(Attempt attempt, std::int64_t retry_ms) {
    const std::int64_t deadline = platform::os().monotonic_ms() + k_wait_ms;
    while (attempt() == platform::LockResult::busy) {
        if (platform::os().monotonic_ms() >= deadline) return false;
        platform::os().sleep_ms(retry_ms);
    }
    return true;
}

bool locked_in_time(int fd, bool exclusive) {
    const auto kind = exclusive ? platform::LockKind::exclusive : platform::LockKind::shared;
    return won_in_time([&] { return platform::try_lock(fd, kind); }, k_retry_ms);
}

bool action_lock_in_time(int fd) {
    return won_in_time(
        [&] { return platform::try_lock_byte(fd, datafile::k_action_lock_offset, platform::LockKind::shared); }, 5);
}

// The whole file mapped into the image; false when it cannot be.
bool map_whole(LockedFile& file) {
    const std::int64_t length = platform::file_length(file.fd);
    if (length < 0) return false;
    if (length == 0) return true;
    file.map = platform::map_read_only(file.fd, static_cast<std::size_t>(length));
    if (!file.map) return false;
    file.map_size = static_cast<std::size_t>(length);
    file.image.mapped = std::string_view(file.map, file.map_size);
    return true;
}

// Opens the data file and takes the lock, again while a repair has put
// another file under the name meanwhile; then reads (or maps) it whole and
// sees it as the rollback of a hot journal beside it will leave it.
template <class Lock>
Opened open_and_read(const std::string& directory, bool exclusive, LockedFile& file, Lock lock, bool map = false) {
    file.path = platform::find_file(directory, datafile::k_data_file_name);
    for (;;) {
        const platform::Entry entry = platform::entry_kind(file.path);
        if (entry == platform::Entry::other) return Opened::not_plain;
        if (entry == platform::Entry::none) return Opened::missing;
        file.fd = exclusive ? platform::open_read_write(file.path) : platform::open_read_only(file.path);
        if (file.fd < 0) return Opened::unreadable;
        if (!lock(file.fd)) return Opened::busy;
        if (platform::names_open_file(file.fd, file.path)) break;
        platform::close_file(file.fd);
        file.fd = -1;
    }
    if (!(map ? map_whole(file) : read_whole(file.fd, file.image))) return Opened::unreadable;
    const std::string journal_path = directory + datafile::k_journal_name;
    const platform::Entry journal_entry = platform::entry_kind(journal_path);
    if (journal_entry == platform::Entry::other) file.journal = datafile::JournalFound::not_plain;
    if (journal_entry != platform::Entry::regular) return Opened::opened;
    std::string journal;
    if (!platform::read_plain_file(journal_path, journal, datafile::k_journal_size_limit)) journal.clear();
    const std::string mapped(file.image.mapped); // "" when the file was read
    datafile::Rollback rollback =
        datafile::rolled_back(journal, file.map ? mapped : file.image.bytes, platform::file_name_of(file.path));
    file.journal = rollback.found;
    if (rollback.found == datafile::JournalFound::newer) return Opened::newer_journal;
    file.journal_hot = rollback.found == datafile::JournalFound::hot;
    file.image.bytes = std::move(rollback.bytes);
    file.image.mapped = {};
    file.rolled_back_files = std::move(rollback.files);
    return Opened::opened;
}

} // namespace

std::string tool_directory(const std::string& dir_option, const std::string& program_path) {
    if (dir_option.empty()) return platform::program_directory(program_path);
    return platform::as_folder(dir_option);
}

bool read_whole(int fd, DataImage& image) {
    const std::int64_t length = platform::file_length(fd);
    if (length < 0) return false;
    image.bytes.assign(static_cast<std::size_t>(length), '\0');
    return image.bytes.empty() ||
           platform::read_at(fd, 0, image.bytes.data(), image.bytes.size()) == static_cast<long>(image.bytes.size());
}

LockedFile::~LockedFile() {
    if (map) platform::unmap(map, map_size);
    if (fd >= 0) platform::close_file(fd);
}

Opened open_locked(const std::string& directory, bool exclusive, LockedFile& file) {
    return open_and_read(directory, exclusive, file, [exclusive](int fd) { return locked_in_time(fd, exclusive); });
}

Opened open_mapped(const std::string& directory, bool exclusive, LockedFile& file) {
    return open_and_read(directory, exclusive, file, [exclusive](int fd) { return locked_in_time(fd, exclusive); }, true);
}

Opened open_between_actions(const std::string& directory, LockedFile& file) {
    return open_and_read(directory, false, file, action_lock_in_time);
}

std::string opened_text(Opened opened, const std::string& path) {
    switch (opened) {
    case Opened::missing: return format("%s: there is no data file here\n", path.c_str());
    case Opened::not_plain:
        return format("%s: a symbolic link or no regular file, which is not followed; nothing was read or written\n",
                      path.c_str());
    case Opened::busy: return format("%s: busy: a visit has the data file open; try again in a few minutes\n", path.c_str());
    case Opened::unreadable: return format("%s: the data file cannot be read\n", path.c_str());
    case Opened::newer_journal:
        return format("%s: quorvel.jnl beside it was written by a newer version of Quorvel, which must roll it "
                      "back first\n",
                      path.c_str());
    case Opened::opened: break;
    }
    return "";
}

// For failures only: `opened` would give k_exit_usage as well.
int opened_exit_code(Opened opened) { return opened == Opened::busy ? k_exit_busy : k_exit_usage; }

void hold_store(datafile::Store& store, const LockedFile& file, const std::string& directory, DoorInfo& who,
                const char* command) {
    std::snprintf(who.user_name, sizeof who.user_name, "%s", command);
    store.worker.door = &who;
    store.attach(file.fd, directory);
    platform::remove_stale_temporary_files(directory);
    store.lock_for_writing();
    store.recover_journal();
    store.unlock_after_writing();
    store.read(0, store.header());
    datafile::upgrade_data_file(store);
}

} // namespace quorvel::tools
