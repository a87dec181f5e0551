// Whole folders for the sysop's tools: a folder filled under a temporary
// name and then swapped into place, so that a web server serving the old one
// never sees a half-written one.
#pragma once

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
// A new file, readable by everyone, open for writing; -1 when the name is
// taken (by anything, a link too) or the file cannot be made.
int create_readable_file(const std::string& path);
// Starts putting what was written to the file onto the disk, without
// waiting for it, and closes the file; false when the close fails. A later
// sync of the file (sync_files_and_folder) then finds its data written or on
// the way, and the syncs of many files so started share their commits.
bool close_written_file(int fd);
// A new file holding `content`, readable by everyone, closed as above;
// false on any failure.
bool write_new_file(const std::string& path, const std::string& content);
// Puts the named files of the folder onto the disk, then the folder's own
// entries; nothing else on the file system.
bool sync_files_and_folder(const std::string& folder, const std::vector<std::string>& names);
// Makes `from` appear as `to` in one step: a folder already at `to` is
// swapped with `from` (it then sits at `from`), else `from` is renamed.
bool move_directory_into_place(const std::string& from, const std::string& to);
// Removes a folder with everything in it; false when something stays.
bool remove_tree(const std::string& path);

} // namespace quorvel::platform
