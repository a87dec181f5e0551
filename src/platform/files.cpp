// Files and the environment on Linux.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace quorvel::platform {

namespace {

// Wraps the Linux calls for files, locks and standard streams, reporting failures through the
// result and errno. Whole files are written under a temporary name, and finish_whole_file then
// syncs them as far as asked, closes them and renames them into place, so a reader finds the old
// content or the new but no mixture. Temporary files from create_temporary_file are listed in
// g_unfinished until they are placed or removed. The plain openers share open_plain, which refuses
// links and anything but regular files. before_change counts changes and can end the process at a
// chosen one.
constexpr const char* k_temporary_prefix = ".quorvel-new-";

// The fault point that every change of the file system passes first.
void before_change() {
    // Read once, at the first change; unset or not a number gives 0, which switches the fault
    // point off.
    static const long kill_at = [] {
        const char* value = std::getenv("QUORVEL_KILL_AT");
        return value ? std::atol(value) : 0L;
    }();
    static long changes = 0;
    // The kill comes before the change: with 3, two changes are done and the third is not. SIGKILL
    // cannot be caught, so no cleanup runs, as in a sudden crash.
    if (kill_at > 0 && ++changes == kill_at) kill(getpid(), SIGKILL);
}

// Takes the bits of others away from a new file's mode (which the umask
// made).
bool keep_from_others(int fd) {
    struct stat info {};
    // A mode of 0664 becomes 0660, and 0644 becomes 0640.
    return fstat(fd, &info) == 0 && fchmod(fd, info.st_mode & 0770) == 0;
}

// The temporary files this process made and has not yet placed or removed.
std::vector<std::string> g_unfinished;

// A name that is not listed is no error, so callers need not know how the file was made.
void finished(const std::string& temporary_path) { std::erase(g_unfinished, temporary_path); }

// Opens a regular file under the name itself: a link is not followed, and a
// FIFO or a device is refused without waiting for it or becoming its
// terminal. ELOOP for anything that is no regular file.
int open_plain(const std::string& path, int flags, mode_t mode = 0) {
    // O_NOFOLLOW looks at the last part of the path only; folders above it may still be links.
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0 && errno == ENXIO) errno = ELOOP; // a FIFO without a reader, or a device without its driver
    if (fd < 0) return -1;
    struct stat info {};
    // Tested on the open descriptor, so the file examined is the very one that is used, whatever
    // happens to the name.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        // Set after the close, which may change errno itself.
        errno = ELOOP;
        return -1;
    }
    // Reads of a regular file never wait anyway: only a writer's descriptor
    // needs the flag cleared.
    if ((flags & O_ACCMODE) != O_RDONLY) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Takes over the descriptor and closes it. A negative one gives false, so callers pass the result
// of an open straight in. True means the file was opened; the content may have been cut at the
// limit.
bool read_open_file(int fd, std::string& content, std::size_t limit) {
    if (fd < 0) return false;
    content.clear();
    char chunk[4096];
    while (content.size() < limit) {
        // With a limit of 5000 the first read asks for 4096 bytes and the second for 904.
        std::size_t want = std::min(sizeof chunk, limit - content.size());
        ssize_t got = read(fd, chunk, want);
        if (got <= 0) break;
        content.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

} // namespace

std::string environment(const char* name) {
    // Unset and set to nothing look the same to the caller.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "a/b/c" gives "a/b/". Without a slash rfind gives npos, which plus 1 wraps to 0, so the folder
// is "" and file_name_of returns the whole path.
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// An empty path stays empty, meaning the current folder; a slash added to it would name the root.
std::string as_folder(const std::string& path) { return path.empty() || path.back() == '/' ? path : path + '/'; }

std::string program_directory(const std::string& argument0) {
    const std::string directory = environment("QUORVEL_DIR");
    return directory.empty() ? folder_of(argument0) : as_folder(directory);
}

std::string last_error_text() {
    // open_plain sets ELOOP for folders and devices too, hence the double wording. The text
    // depends on errno, so ask for it before another call changes it.
    if (errno == ELOOP) return "it is a symbolic link or no regular file, which is not followed";
    return std::strerror(errno);
}

std::string find_file(const std::string& directory, const std::string& name) {
    // The exact spelling wins over another case: when it is there, the
    // folder need not be listed.
    struct stat info {};
    // lstat also finds a link whose target is missing; such a name counts as there.
    if (lstat((directory + name).c_str(), &info) == 0) return directory + name;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir) {
        std::string found;
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = entry->d_name;
                if (found == name) break; // the exact spelling wins over another case
            }
        }
        closedir(dir);
        if (!found.empty()) return directory + found;
    }
    // With no match the name is returned as asked for, so a later open fails, or creates the file,
    // under that spelling.
    return directory + name;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    // Follows links, so a link to a regular file counts; entry_kind below calls the same link
    // other.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Entry entry_kind(const std::string& path) {
    struct stat info {};
    // Whatever makes lstat fail, a forbidden folder included, is reported as none.
    if (lstat(path.c_str(), &info) != 0) return Entry::none;
    return S_ISREG(info.st_mode) ? Entry::regular : Entry::other;
}

FileMark file_mark(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    // One number per time: 2 seconds and 5 nanoseconds become 2000000005.
    const auto ns = [](const timespec& t) { return std::int64_t {t.tv_sec} * 1000000000 + t.tv_nsec; };
    // The change time is part of the mark because a program can set the modification time back,
    // but not this one.
    return {static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino), info.st_size,
            ns(info.st_mtim), ns(info.st_ctim)};
}

FileMark folder_mark(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    // A folder's modification time moves when names are added, removed or renamed in it. The last
    // value is fixed where file_mark has the change time, so a new mode or owner alone does not
    // alter the mark.
    return {static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino), info.st_size,
            std::int64_t {info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec, -1};
}

std::int64_t stamp_clock_ns() {
    timespec now {};
    // The real-time clock in nanoseconds, the same scale as the times in the marks, so the two can
    // be compared.
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t {now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::int64_t file_time(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return -1;
    // Whole seconds, unlike the marks.
    return info.st_mtime;
}

bool read_file(const std::string& path, std::string& content, std::size_t limit) {
    // Follows links and accepts whatever opens, unlike read_plain_file.
    return read_open_file(open(path.c_str(), O_RDONLY | O_CLOEXEC), content, limit);
}

bool read_plain_file(const std::string& path, std::string& content, std::size_t limit) {
    return read_open_file(open_plain(path, O_RDONLY), content, limit);
}

bool read_cache_file(const std::string& path, std::string& content, std::size_t limit) {
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_NOATIME spares the disk an update of the access time at each read. Linux grants it only to
    // the owner or a privileged process, hence the second try without it.
    int fd = open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = open(path.c_str(), flags); // the file's owner or a privilege is needed
    if (fd < 0) return false;
    content.clear();
    char chunk[16384];
    while (content.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - content.size());
        // The offset is the amount already collected, so a read repeated after a signal loses and
        // doubles nothing.
        const ssize_t got = pread(fd, chunk, want, static_cast<off_t>(content.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        content.append(chunk, static_cast<std::size_t>(got));
        // Spares the extra call that would only report the end.
        if (static_cast<std::size_t>(got) < want) break; // the end of a regular file
    }
    close(fd);
    return true;
}

bool append_file(const std::string& path, const std::string& content) {
    before_change();
    // Created only where there is none, so that a file another user made is
    // opened as it is (O_CREAT on it may be refused in a sticky folder).
    int fd = open_plain(path, O_WRONLY | O_APPEND);
    if (fd < 0 && errno == ENOENT) fd = open_plain(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    // One write for the whole text: with O_APPEND the kernel puts it at the end of the file as it
    // then is. A short write is not continued but reported as a full disk.
    ssize_t written = write(fd, content.data(), content.size());
    int error = written < 0 ? errno : written != static_cast<ssize_t>(content.size()) ? ENOSPC : 0;
    // Some file systems report a failed write only at the close.
    if (close(fd) != 0 && error == 0) error = errno;
    errno = error; // the reason stays the first failure's
    return error == 0;
}

int open_read_write(const std::string& path) { return open_plain(path, O_RDWR); }

int open_read_only(const std::string& path) { return open_plain(path, O_RDONLY); }

bool descriptor_is_open(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

namespace {

// Repeats a pread or pwrite after a short transfer or a signal.
template <class Transfer>
long whole_transfer(std::size_t count, Transfer transfer) {
    // Returns how much was moved: if 60 of 100 bytes come before the end or an error, the result
    // is 60. An error before the first byte gives -1, so callers compare the result with the count
    // they asked for.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t moved = transfer(done);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return done > 0 ? static_cast<long>(done) : static_cast<long>(moved);
        done += static_cast<std::size_t>(moved);
    }
    return static_cast<long>(done);
}

} // namespace

long read_at(int fd, std::int64_t offset, void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    return whole_transfer(count, [&](std::size_t done) {
        // pread does not use or move the descriptor's own position.
        return pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
    });
}

long write_at(int fd, std::int64_t offset, const void* buffer, std::size_t count) {
    // Counted once per call, however many pieces the transfer takes.
    before_change();
    const auto* bytes = static_cast<const char*>(buffer);
    return whole_transfer(count, [&](std::size_t done) {
        return pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
    });
}

std::int64_t file_length(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

const char* map_read_only(int fd, std::size_t size) {
    // A size of 0 makes mmap fail, so an empty file gives nullptr like an error does. The mapping
    // is shared: later writes to the file can show through it.
    void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    return data == MAP_FAILED ? nullptr : static_cast<const char*>(data);
}

// Needs the same size that was mapped.
void unmap(const char* data, std::size_t size) { munmap(const_cast<char*>(data), size); }

int close_file(int fd) { return close(fd); }

int sync_file(int fd) {
    before_change();
    // Waits for the data and what is needed to read it back, such as a new length, but not for the
    // file times.
    return fdatasync(fd);
}

int sync_directory(const std::string& directory) {
    before_change();
    int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // A new or renamed file is lasting only once its folder has been synced; syncing the file
    // alone does not secure its name.
    int result = fsync(fd);
    close(fd);
    return result;
}

int truncate_file(int fd, std::int64_t length) {
    before_change();
    return ftruncate(fd, length);
}

int remove_file(const std::string& path) {
    finished(path);
    before_change();
    // A file that is already gone counts as removed, so callers can clear a name without looking
    // first.
    return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : -1;
}

int open_or_create(const std::string& path, bool& created) {
    created = false;
    // An existing file is tried first, so that created is true only when this call made the file.
    // O_EXCL in the second step keeps it so.
    int fd = open_plain(path, O_RDWR);
    if (fd >= 0 || errno != ENOENT) return fd;
    before_change();
    fd = open_plain(path, O_RDWR | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    return fd;
}

int create_new_file(const std::string& path) {
    before_change();
    return open_plain(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
}

int create_temporary_file(const std::string& directory, std::string& temporary_path) {
    // Named after the process, so that copies racing in one directory never
    // meet; a stale name left by a crash is taken over.
    temporary_path = directory + k_temporary_prefix + std::to_string(getpid());
    // Must come before the open, since O_EXCL would refuse a name left over by an earlier process
    // with the same number.
    remove_file(temporary_path);
    before_change();
    const int fd = open_plain(temporary_path, O_RDWR | O_CREAT | O_EXCL, 0666);
    // Listed only when this call made it; otherwise the cleanup could delete something else under
    // that name.
    if (fd >= 0) g_unfinished.push_back(temporary_path);
    return fd;
}

void remove_unfinished_temporary_files() {
    // Calls unlink directly, so this cleanup is not counted by before_change.
    for (const std::string& path : std::vector<std::string>(g_unfinished)) unlink(path.c_str());
    g_unfinished.clear();
}

void remove_stale_temporary_files(const std::string& directory) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return;
    const std::size_t prefix_length = std::strlen(k_temporary_prefix);
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, k_temporary_prefix, prefix_length) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name + prefix_length, &end, 10);
        // The rest of the name must be a positive number and nothing more: a name ending in 123 is
        // considered, one ending in 12x is left alone.
        if (pid <= 0 || *end != '\0') continue;
        // Signal 0 only asks whether the process exists. A refusal for lack of permission means it
        // runs under another user, so only ESRCH lets the file go.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue; // its maker runs
        remove_file(directory + entry->d_name);
    }
    closedir(dir);
}

Placed place_file(const std::string& temporary_path, const std::string& path) {
    finished(temporary_path);
    before_change();
    // Fails when the target exists instead of replacing it, with no gap between the test and the
    // rename.
    if (renameat2(AT_FDCWD, temporary_path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return Placed::placed;
    Placed result = errno == EEXIST ? Placed::already_there : Placed::failed;
    // link too fails when the target exists, so it keeps the same promise.
    if (errno == EINVAL || errno == ENOSYS) { // no such rename here: a link does it
        result = Placed::placed;
        if (link(temporary_path.c_str(), path.c_str()) != 0)
            result = errno == EEXIST ? Placed::already_there : Placed::failed;
    }
    // After a link the file has two names and this drops the temporary one; after a failure it
    // discards the file. When the rename succeeds this line is not reached.
    remove_file(temporary_path);
    return result;
}

Placed rename_if_new(const std::string& from, const std::string& to) {
    before_change();
    // Between the link and the removal the file has both names, so an interruption there loses
    // nothing.
    if (link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? Placed::already_there : Placed::failed;
    remove_file(from);
    return Placed::placed;
}

bool replace_file(const std::string& from, const std::string& path) {
    before_change();
    if (rename(from.c_str(), path.c_str()) != 0) return false;
    finished(from);
    // False can also mean that the file was replaced but its name may not survive a power failure.
    return sync_directory(folder_of(path)) == 0;
}

namespace {

// How much of a whole file's writing reaches the disk before it returns.
enum class Lasting { nothing, file, file_and_name };

// The rest of save_file and write_file_whole, for the new file open at `fd`
// under `temporary`, when what was done to it so far went `well`: the
// pieces written, synced, the file closed and named, the name made durable
// (as far as `lasting` asks).
Placed finish_whole_file(int fd, const std::string& temporary, const std::string& path,
                         std::initializer_list<std::string_view> pieces, Naming naming, bool well,
                         Lasting lasting = Lasting::file_and_name) {
    std::int64_t offset = 0;
    for (std::string_view piece : pieces) {
        // The pieces go one behind the other: 10 and 20 bytes land at offsets 0 and 10. After the
        // first failure no more are written.
        well = well && write_at(fd, offset, piece.data(), piece.size()) == static_cast<long>(piece.size());
        offset += static_cast<std::int64_t>(piece.size());
    }
    // Must come before the rename: otherwise a crash could leave the final name on a file whose
    // data never reached the disk.
    well = well && (lasting == Lasting::nothing || sync_file(fd) == 0);
    // close stands first so that it runs even when something failed before.
    well = close(fd) == 0 && well;
    Placed placed = Placed::failed;
    // Renames without syncing the folder; replace_file in the next branch does both.
    if (well && naming == Naming::replace && lasting != Lasting::file_and_name) {
        before_change();
        if (rename(temporary.c_str(), path.c_str()) == 0) {
            finished(temporary);
            placed = Placed::placed;
        }
    } else if (well && naming == Naming::replace) {
        if (replace_file(temporary, path)) placed = Placed::placed;
    } else if (well) {
        placed = place_file(temporary, path);
        // The file already has its name when this fails, yet the caller is told failed because the
        // name is not known to last.
        if (placed == Placed::placed && sync_directory(folder_of(path)) != 0) placed = Placed::failed;
    }
    if (placed != Placed::placed) {
        // Removing the temporary file can overwrite errno.
        const int error = errno; // the reason stays the failure's
        remove_file(temporary);
        errno = error;
    }
    return placed;
}

} // namespace

Placed save_file(const std::string& path, std::initializer_list<std::string_view> pieces, int access_of,
                 Naming naming) {
    std::string temporary;
    // Made in the target's own folder because a rename cannot cross file systems.
    const int fd = create_temporary_file(folder_of(path), temporary);
    if (fd < 0) return Placed::failed;
    // Owner and mode are set before any content is written or the file gets its final name.
    if (access_of >= 0) copy_file_access(access_of, fd);
    return finish_whole_file(fd, temporary, path, pieces, naming, true);
}

namespace {

bool write_whole(const std::string& temporary_path, const std::string& path, const std::string& content,
                 bool for_group, Lasting lasting) {
    // Clears a leftover, as create_new_file refuses a name that is taken.
    if (remove_file(temporary_path) != 0) return false;
    const int fd = create_new_file(temporary_path);
    if (fd < 0) return false;
    // Narrowed while the file is still empty, so others cannot open it to read the content. If
    // this fails, finish_whole_file writes nothing, closes the file and removes it.
    const bool private_enough = !for_group || keep_from_others(fd);
    return finish_whole_file(fd, temporary_path, path, {content}, Naming::replace, private_enough, lasting) ==
           Placed::placed;
}

} // namespace

bool write_file_whole(const std::string& temporary_path, const std::string& path, const std::string& content,
                      bool for_group) {
    return write_whole(temporary_path, path, content, for_group, Lasting::file_and_name);
}

bool write_file_of_many(const std::string& temporary_path, const std::string& path, const std::string& content) {
    // The data is synced but not the folder, so one sync_directory after the last file can secure
    // all their names.
    return write_whole(temporary_path, path, content, false, Lasting::file);
}

bool write_cache_file(const std::string& temporary_path, const std::string& path, const std::string& content) {
    // Nothing is synced: after a power failure the file may be missing or incomplete, so it suits
    // only what can be made again.
    return write_whole(temporary_path, path, content, false, Lasting::nothing);
}

void copy_file_access(int from, int to) {
    struct stat info {};
    if (fstat(from, &info) != 0) return;
    // Only the superuser may give a file away; the group may still change.
    if (fchown(to, info.st_uid, info.st_gid) != 0) (void)!fchown(to, static_cast<uid_t>(-1), info.st_gid);
    // Set after the owner, because a change of owner can clear the set-user and set-group bits.
    // The mask drops the file type from the mode.
    fchmod(to, info.st_mode & 07777);
}

bool names_open_file(int fd, const std::string& path) {
    struct stat open_file {}, named {};
    // Device and inode together identify a file. The result is false once another file has been
    // renamed over the path, even though fd still works.
    return fstat(fd, &open_file) == 0 && stat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe or terminal may take only part of the text, so writing goes on from where it
        // stopped.
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void write_standard_output(const std::string& text) { write_all(STDOUT_FILENO, text); }
void write_standard_error(const std::string& text) { write_all(STDERR_FILENO, text); }

bool read_standard_input_line(std::string& line) {
    // Keeps what was read beyond the line for the next call. Input "one", LF, "two" gives "one",
    // then at the end of input "two", then false; an empty line in between would give true with an
    // empty string.
    static std::string pending;
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            line = pending;
            pending.clear();
            return !line.empty();
        }
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

LockResult try_lock(int fd, LockKind kind) {
    // LOCK_NB makes a held lock answer at once instead of waiting.
    int operation = (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (flock(fd, operation) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return LockResult::busy;
        return LockResult::unsupported;
    }
    return LockResult::locked;
}

namespace {

// An open-file-description lock: it belongs to the open file, as flock's
// does, and Linux keeps it apart from flock's whole-file lock.
int set_byte_lock(int fd, std::int64_t offset, short type) {
    // Zeroed because this kind of lock requires l_pid to be 0.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    // Just the one byte, so locks at different offsets do not meet. The byte need not exist in the
    // file.
    range.l_len = 1;
    int result;
    while ((result = fcntl(fd, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
    }
    return result;
}

} // namespace

LockResult try_lock_byte(int fd, std::int64_t offset, LockKind kind) {
    if (set_byte_lock(fd, offset, kind == LockKind::exclusive ? F_WRLCK : F_RDLCK) == 0) return LockResult::locked;
    // Either error can mean that another open file holds the byte; anything else is taken as locks
    // not working here.
    return errno == EAGAIN || errno == EACCES ? LockResult::busy : LockResult::unsupported;
}

// Must use a descriptor of the open file that took the lock, since another one does not own it.
void unlock_byte(int fd, std::int64_t offset) { set_byte_lock(fd, offset, F_UNLCK); }

} // namespace quorvel::platform
