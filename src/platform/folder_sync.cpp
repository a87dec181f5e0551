// Syncing a new folder's files with fdatasync on a few threads, and the
// folder with fsync once they all are.
#include "platform/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

#include "platform/workers.h"

namespace quorvel::platform {

namespace {

// Past 64 descriptors the kernel grows the process's table of them, and in
// a process of several threads it then waits until every processor has
// passed a quiescent state, which takes milliseconds.
constexpr std::size_t k_open_limit = 32;

} // namespace

FolderSync::FolderSync(int folder, std::size_t threads, bool at_once)
    : folder_(folder), thread_count_(threads), at_once_(at_once) {}

FolderSync::~FolderSync() { finish(); }

// Under the lock.
void FolderSync::start() {
    try {
        while (threads_.size() < thread_count_) threads_.emplace_back([this] { sync_waiting(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those there are do it all, or finish() does.
    }
}

void FolderSync::hand_over(int fd, const std::string& name) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (at_once_ && threads_.empty()) start();
    if (open_ >= k_open_limit) {
        if (close(fd) != 0) failed_ = true;
        fd = -1;
    } else {
        ++open_;
    }
    waiting_.push_back({fd, name});
    changed_.notify_one();
}

bool FolderSync::sync(const Waiting& file) const {
    const int fd = file.fd >= 0 ? file.fd : openat(folder_, file.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fdatasync(fd) == 0;
    return close(fd) == 0 && synced;
}

void FolderSync::sync_waiting() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        changed_.wait(hold, [this] { return (at_once_ && !waiting_.empty()) || last_handed_over_; });
        if (waiting_.empty()) return;
        const Waiting file = std::move(waiting_.front());
        waiting_.pop_front();
        if (file.fd >= 0) --open_;
        hold.unlock();
        const bool synced = sync(file);
        hold.lock();
        if (!synced) failed_ = true;
    }
}

bool FolderSync::finish() {
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (finished_) return !failed_;
        finished_ = last_handed_over_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    // What is left (all, when nothing was synced at once), from threads
    // that take the files in turn.
    const std::vector<Waiting> left(waiting_.begin(), waiting_.end());
    waiting_.clear();
    std::atomic<bool> all_synced {true};
    run_on_threads(left.size(), thread_count_, [&](std::size_t i) {
        if (!sync(left[i])) all_synced = false;
        return true; // every descriptor is closed, whatever failed before
    });
    if (!all_synced || fsync(folder_) != 0) failed_ = true;
    return !failed_;
}

} // namespace quorvel::platform
