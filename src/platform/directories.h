// Whole folders for the sysop's tools: a folder filled under a temporary
// name and then swapped into place, so that a web server serving the old one
// never sees a half-written one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::platform {

bool is_directory(const std::string& path);
// Makes the folder unless it exists; false when there is none afterwards.
bool make_directory(const std::string& path);
// Makes the folder and every missing one above it, as mkdir -p does; false
// when there is none afterwards (errno tells why).
bool make_directories(const std::string& path);
// The names in a folder, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> directory_entries(const std::string& path);

// A new folder beside `path`, named after it with a suffix of its own,
// readable by everyone (a web server runs as another user); "" on failure.
std::string make_temporary_directory(const std::string& path);
// A folder opened to make files in and to be synced (FolderSync); -1 on
// failure. Closed with close_file.
int open_folder(const std::string& path);
// A new file of the open folder, readable by everyone, open for writing; -1
// when the name is taken (by anything, a link too) or the file cannot be
// made.
int create_readable_file_in(int folder, const std::string& name);
// A file of the open folder made so, opened again for writing; -1 when it
// is not there or is a link.
int open_made_file_in(int folder, const std::string& name);
// Starts putting the written bytes from `offset` on, `length` of them (0:
// to the end), onto the disk, without waiting for it: a later sync finds
// them written or on the way, and the syncs of many files so started share
// their commits.
void start_writing_out(int fd, std::int64_t offset, std::int64_t length);
// Puts the named files of the folder onto the disk, then the folder's own
// entries; nothing else on the file system.
bool sync_files_and_folder(const std::string& folder, const std::vector<std::string>& names);
// Makes `from` appear as `to` in one step: a folder already at `to` is
// swapped with `from` (it then sits at `from`), else `from` is renamed.
bool move_directory_into_place(const std::string& from, const std::string& to);
// Removes a folder with everything in it; false when something stays.
bool remove_tree(const std::string& path);

} // namespace quorvel::platform
