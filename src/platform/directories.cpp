// Whole folders on Linux: mkdtemp, an fsync of each file written (from a
// few threads at once, so that the file system commits many in one go) and
// of the folder, renameat2 with RENAME_EXCHANGE for the swap, and a walk that
// removes each entry.
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/files.h"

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

std::vector<std::string> directory_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

std::string make_temporary_directory(const std::string& path) {
    std::string name = path + ".new-XXXXXX";
    if (!mkdtemp(name.data())) return "";
    if (chmod(name.c_str(), k_readable_folder) != 0) {
        rmdir(name.c_str());
        return "";
    }
    return name;
}

bool write_new_file(const std::string& path, const std::string& content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, k_readable_file);
    if (fd < 0) return false;
    // The mode is asked for above, but the umask may have taken bits away.
    bool written = fchmod(fd, k_readable_file) == 0 && write_all(fd, content);
    return close(fd) == 0 && written;
}

namespace {

bool synced(const std::string& path, int flags) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    bool done = fsync(fd) == 0;
    return close(fd) == 0 && done;
}

} // namespace

bool sync_files_and_folder(const std::string& folder, const std::vector<std::string>& names) {
    // One fsync waits for its own journal commit; fsyncs that wait together
    // share one.
    constexpr std::size_t k_syncers = 32;
    std::atomic<std::size_t> next {0};
    std::atomic<bool> all_synced {true};
    auto sync_some = [&] {
        for (std::size_t i; all_synced && (i = next++) < names.size();)
            if (!synced(folder + "/" + names[i], O_NOFOLLOW)) all_synced = false;
    };
    std::vector<std::thread> syncers;
    try {
        for (std::size_t t = 1; t < std::min(k_syncers, names.size()); ++t) syncers.emplace_back(sync_some);
    } catch (const std::system_error&) {
        // No more threads to be had: those there are, this one included, do it all.
    }
    sync_some();
    for (std::thread& syncer : syncers) syncer.join();
    return all_synced && synced(folder, O_DIRECTORY);
}

bool move_directory_into_place(const std::string& from, const std::string& to) {
    if (is_directory(to)) return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
    return rename(from.c_str(), to.c_str()) == 0;
}

bool remove_tree(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return unlink(path.c_str()) == 0;
    bool removed = true;
    for (const std::string& name : directory_entries(path)) removed = remove_tree(path + "/" + name) && removed;
    return rmdir(path.c_str()) == 0 && removed;
}

} // namespace quorvel::platform
