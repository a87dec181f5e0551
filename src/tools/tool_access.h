// How a sysop's command reaches the program's files: the directory from
// --dir, QUORVEL_DIR or the program's own path, and the data file read
// whole under the lock that visits take, waiting for it as the log-on
// notices do, and seen as the rollback of a hot journal beside it will
// leave it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/door_info.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "tools/data_image.h"

namespace quorvel::tools {

// The program's directory, ending in '/' unless it is "" (the current one).
std::string tool_directory(const std::string& dir_option, const std::string& program_path);

// Exit codes shared by the commands.
constexpr int k_exit_sound = 0;
constexpr int k_exit_damaged = 1; // a fault found, or a file that is none
constexpr int k_exit_usage = 2;   // a command line or a file that cannot be used
constexpr int k_exit_busy = 3;    // a visit holds the data file

// The whole of the open file into the image; false when it cannot be read.
bool read_whole(int fd, DataImage& image);

// The data file of `directory`, open and locked: shared for the commands
// that only look, exclusive for repair, which keeps it until it is done.
// With a hot journal, `image` is the file rolled back and `journal_hot` is
// set; the file itself is as the interrupted action left it.
using RolledBackFiles = std::map<std::string, std::optional<std::string>>;

struct LockedFile {
    std::string path;
    int fd = -1;
    DataImage image;
    const char* map = nullptr; // what image.mapped views, unmapped with the file
    std::size_t map_size = 0;
    bool journal_hot = false;
    datafile::JournalFound journal = datafile::JournalFound::absent;
    // The files of a hot journal's action as its rollback leaves them
    // (datafile::Rollback): what a tool reads of them is read from here.
    RolledBackFiles rolled_back_files;
    LockedFile() = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();
};
enum class Opened { opened, missing, not_plain, busy, unreadable, newer_journal };
Opened open_locked(const std::string& directory, bool exclusive, LockedFile& file);
// As open_locked, for a command that keeps the lock until it is done and
// changes the file only by putting a new one in its place: the file mapped
// rather than read, which spares making a copy of it. The image views the
// mapping and lasts only as long as `file`.
Opened open_mapped(const std::string& directory, bool exclusive, LockedFile& file);
// For the backup: read-only, holding no visit lock but the action lock,
// shared, as the log-on notices take it: a visit in progress goes on, and
// only an action it is writing is waited for (2 seconds at most). The lock
// is held until the file is closed.
Opened open_between_actions(const std::string& directory, LockedFile& file);

// The store on the file a command holds locked, as a visit's start leaves
// it: a hot journal rolled back, the header read, an older file upgraded.
// `who` (the command's name as the user) names it in the activity log; it
// outlives the store.
void hold_store(datafile::Store& store, const LockedFile& file, const std::string& directory, DoorInfo& who,
                const char* command);

// The text a command prints for each outcome but `opened`.
std::string opened_text(Opened opened, const std::string& path);
int opened_exit_code(Opened opened);

} // namespace quorvel::tools
