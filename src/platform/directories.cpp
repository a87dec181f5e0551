// Whole folders on Linux: mkdtemp, files made with openat in the folder's
// descriptor, sync_file_range to start a file's writing early, an
// fdatasync of each of a list of files (from many threads at once, so that
// the file system commits many in one go) and an fsync of the folder,
// renameat2 with RENAME_EXCHANGE for the swap, and a walk that removes each
// entry.
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/workers.h"

namespace quorvel::platform {

namespace {

constexpr mode_t k_readable_folder = 0755;
constexpr mode_t k_readable_file = 0644;

} // namespace

bool is_directory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool make_directory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 || is_directory(path); }

bool make_directories(const std::string& path) {
    if (make_directory(path)) return true;
    if (errno != ENOENT) return false;
    const std::size_t end = path.find_last_not_of('/');
    const std::size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
    if (slash == std::string::npos || slash == 0) return false;
    return make_directories(path.substr(0, slash)) && make_directory(path);
}

std::vector<std::string> directory_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    // A folder that cannot be opened gives the same empty list as an empty one.
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

std::string make_temporary_directory(const std::string& path) {
    // mkdtemp replaces the six X in place, so name then holds the real path. The folder stands
    // beside `path`, where a rename can reach it without crossing file systems.
    std::string name = path + ".new-XXXXXX";
    if (!mkdtemp(name.data())) return "";
    // mkdtemp makes the folder for its owner alone; chmod opens it to other readers, whatever the
    // umask.
    if (chmod(name.c_str(), k_readable_folder) != 0) {
        rmdir(name.c_str());
        return "";
    }
    return name;
}

int open_folder(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int create_readable_file_in(int folder, const std::string& name) {
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, k_readable_file);
    // The mode is asked for above, but the umask may have taken bits away.
    if (fd >= 0 && fchmod(fd, k_readable_file) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int open_made_file_in(int folder, const std::string& name) {
    return openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
}

void start_writing_out(int fd, std::int64_t offset, std::int64_t length) {
    // Only a head start: where the file system has no such call, the sync
    // does it all.
    (void)sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

namespace {

// Files by their data and length (all a reader needs), folders whole.
bool synced(const std::string& path, bool folder) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : O_NOFOLLOW));
    if (fd < 0) return false;
    bool done = (folder ? fsync(fd) : fdatasync(fd)) == 0;
    return close(fd) == 0 && done;
}

} // namespace

bool sync_files_and_folder(const std::string& folder, const std::vector<std::string>& names) {
    // A sync of a new file writes its inode (or waits for a journal commit)
    // and asks the disk to flush its cache, unless others wait at the same
    // moment: then they share the commit and the flush. Overlapping these
    // syncs with the writing was measured to slow the creation of the files
    // more than it gains; from 32 threads to 64 they took a third less.
    constexpr std::size_t k_syncers = 64;
    const auto sync_one = [&](std::size_t i) { return synced(folder + "/" + names[i], false); };
    return run_on_threads(names.size(), k_syncers, sync_one) && synced(folder, true);
}

bool move_directory_into_place(const std::string& from, const std::string& to) {
    // The exchange is one step, so `to` is never absent; afterwards `from` holds the old folder,
    // which is left to the caller.
    if (is_directory(to)) return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
    return rename(from.c_str(), to.c_str()) == 0;
}

bool remove_tree(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so the link is removed and its target stays. A path
    // that is already gone counts as removed.
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return unlink(path.c_str()) == 0;
    bool removed = true;
    // The recursive call stands before `&& removed` so that the rest is still removed after one
    // failure.
    for (const std::string& name : directory_entries(path)) removed = remove_tree(path + "/" + name) && removed;
    return rmdir(path.c_str()) == 0 && removed;
}

} // namespace quorvel::platform
