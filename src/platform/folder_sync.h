// The files of a new folder made durable: a file handed over when it is
// finished is synced (its data and length) and closed on one of a few
// threads of the syncer's own, either at once, while the rest are written,
// or once the last has been handed over; finish() waits for them and then
// syncs the folder's entries.
//
// Syncing at once pays only when the folder's names are all made before the
// first sync: on a file system without a journal the sync of a new file
// also writes its folder, and a name made meanwhile waits for that write.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::platform {

class FolderSync {
public:
    // `folder` is the folder's open descriptor (open_folder); it stays the
    // caller's.
    FolderSync(int folder, std::size_t threads, bool at_once);
    ~FolderSync(); // as finish(), when it was not called
    FolderSync(const FolderSync&) = delete;
    FolderSync& operator=(const FolderSync&) = delete;

    // The file `name` of the folder, written and open as `fd`, is the
    // syncer's from now on. Past a few dozen files waiting, it is closed at
    // once and opened again by its name when its turn comes, so that the
    // process never holds more descriptors than that.
    void hand_over(int fd, const std::string& name);
    // Waits for every file handed over, then syncs the folder itself; true
    // when every sync succeeded.
    bool finish();

private:
    struct Waiting {
        int fd; // -1: closed, to be opened by name
        std::string name;
    };
    void start();
    void sync_waiting();
    bool sync(const Waiting& file) const;

    int folder_;
    std::size_t thread_count_;
    bool at_once_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Waiting> waiting_;
    std::size_t open_ = 0; // descriptors held by the files waiting
    bool last_handed_over_ = false;
    bool failed_ = false;
    bool finished_ = false;
    std::vector<std::thread> threads_;
};

} // namespace quorvel::platform
