// Files and the environment: the program's directory, the case-blind lookup
// of the program's own files, whole-file reads for the text files, and the
// record-sized reads and writes at an offset that the data file needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::platform {

// An environment variable, or "" when it is not set.
std::string environment(const char* name);

// The directory that holds the program's files: QUORVEL_DIR when set, else
// the directory of argument 0 ("" for the current directory). Ends in '/'
// unless it is "".
std::string program_directory(const std::string& argument0);

// `directory` + the name of the entry in it that equals `name` ignoring
// letter case; `directory` + `name` as spelled when there is none.
std::string find_file(const std::string& directory, const std::string& name);

// A regular file exists at the path.
bool is_regular_file(const std::string& path);
// Its modification time in seconds since 1970, or -1 when it does not exist.
std::int64_t file_time(const std::string& path);

// Reads at most `limit` bytes of the file into `content`; false when the
// file cannot be opened.
bool read_file(const std::string& path, std::string& content, std::size_t limit);
// Appends to the file, creating it; false on any failure.
bool append_file(const std::string& path, const std::string& content);

// Descriptor-level access for the data file and its copy. Every call returns
// what the system call gave (-1 on failure).
int open_read_write(const std::string& path);
int open_read_only(const std::string& path);
long read_at(int fd, std::int64_t offset, void* buffer, std::size_t count);
long write_at(int fd, std::int64_t offset, const void* buffer, std::size_t count);
std::int64_t file_length(int fd);
int close_file(int fd);

} // namespace quorvel::platform
