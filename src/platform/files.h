// Files and the environment: the program's directory, the case-blind lookup
// of the program's own files, whole-file reads for the text files, and what
// the data file and its journal need: reads and writes at an offset, syncs,
// advisory locks, and the creation of a file that appears only once it is
// complete.
//
// Every call that changes the file system (a write, a sync, a removal, a
// rename, a truncation, a creation) first passes one fault point: when the
// environment variable QUORVEL_KILL_AT is N, the process kills itself with
// SIGKILL just before its Nth such call. Tests use it to stop the program at
// every step of its writes.
//
// The data directory may be shared by node users who do not trust each
// other: a name there may be a symbolic link that another user planted. The
// calls that open a file there for the data file, its journal, the logs and
// the copies never follow a link at the last step of the path and take only
// a regular file; anything else under the name fails with ELOOP, for which
// last_error_text() says so. Only read_file follows links, for the files the
// sysop keeps beside the program and the board's door file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvel::platform {

// An environment variable, or "" when it is not set.
std::string environment(const char* name);

// A path's folder, up to and with its last '/' ("" for a bare name, which
// is in the current folder); of argument 0, where the program was installed
// with its help files.
std::string folder_of(const std::string& path);
// A path's last part, after its last '/'.
std::string file_name_of(const std::string& path);
// A folder's path spelled with a '/' at its end, to put a name after ("" is
// the current folder and stays "").
std::string as_folder(const std::string& path);

// The directory that holds the program's files: QUORVEL_DIR when set, else
// the folder of argument 0. Ends in '/' unless it is "".
std::string program_directory(const std::string& argument0);

// `directory` + the name of the entry in it that equals `name` ignoring
// letter case; `directory` + `name` as spelled when there is none.
std::string find_file(const std::string& directory, const std::string& name);

// A regular file exists at the path, or a link leads to one.
bool is_regular_file(const std::string& path);
// What the name itself is, a link not followed: nothing, a regular file, or
// something else (a symbolic link, a folder, a device).
enum class Entry { none, regular, other };
Entry entry_kind(const std::string& path);
// What tells the file under the name (not followed) from another file, or
// from itself before a change, for the cost of one lstat; all -1 when there
// is none.
struct FileMark {
    std::int64_t device = -1, inode = -1, length = -1;
    std::int64_t modified_ns = -1, changed_ns = -1; // since 1970
    bool operator==(const FileMark&) const = default;
};
FileMark file_mark(const std::string& path);
// The same for a folder, a link followed, for the cost of one stat; without
// its changed_ns (-1), so that it moves with the folder's entries (any name
// made, renamed or removed in it sets its modification time), its length
// and its identity, and not with its owner or permissions.
FileMark folder_mark(const std::string& path);
// The system's clock in nanoseconds since 1970, as the file system stamps
// what changes now, give or take its granularity; never a test's stand-in,
// since it is compared with the stamps of real files.
std::int64_t stamp_clock_ns();
// Its modification time in seconds since 1970, or -1 when it does not exist.
std::int64_t file_time(const std::string& path);

// Reads at most `limit` bytes of the file into `content`; false when the
// file cannot be opened.
bool read_file(const std::string& path, std::string& content, std::size_t limit);
// The same for a regular file under the name itself, a link not followed.
bool read_plain_file(const std::string& path, std::string& content, std::size_t limit);
// Reads a file that write_cache_file wrote, for the least cost: an open, a
// read (more only for a file past 16 KiB), a close. A link is not followed,
// but the name is not checked to be a regular file (anything else gives an
// error or no bytes), so the bytes must carry their own check. A file of
// this user's is read without updating its access time, so that the read
// of a file written since it was last read writes nothing to the disk; one
// of another user's (who may not have that) is opened once more, plainly.
bool read_cache_file(const std::string& path, std::string& content, std::size_t limit);
// Appends to the regular file, creating it when there is none; false on any
// failure.
bool append_file(const std::string& path, const std::string& content);

// The system's reason why the last call above failed ("Permission denied").
std::string last_error_text();

// Descriptor-level access for the data file and its copy. Every call returns
// what the system call gave (-1 on failure). The opens take only a regular
// file, a link not followed.
int open_read_write(const std::string& path);
// For the sysop's tools that look and never write.
int open_read_only(const std::string& path);
// The descriptor is open in this process (inherited from the board).
bool descriptor_is_open(int fd);
// The bytes moved at the offset: all of them, short only at the end of the
// file or on an error (-1 when nothing was moved), however the kernel splits
// the transfer.
long read_at(int fd, std::int64_t offset, void* buffer, std::size_t count);
long write_at(int fd, std::int64_t offset, const void* buffer, std::size_t count);
std::int64_t file_length(int fd);
// The first `size` bytes of the open file mapped read-only, nullptr when
// they cannot be. What is written to the file meanwhile shows through, so
// only a file held locked against writers is mapped.
const char* map_read_only(int fd, std::size_t size);
void unmap(const char* data, std::size_t size);
int close_file(int fd);
// Makes what was written to the file durable (its data and its length).
int sync_file(int fd);
// Makes the directory's entries (names created, renamed or removed) durable.
int sync_directory(const std::string& directory);
// Cuts the file to `length` bytes.
int truncate_file(int fd, std::int64_t length);
// Removes the name; 0 also when there was none.
int remove_file(const std::string& path);

// Opens the file for reading and writing, creating it when missing;
// `created` tells which. -1 on failure.
int open_or_create(const std::string& path, bool& created);

// Creates a new file that must not exist yet, for writing; -1 when it
// exists or cannot be made.
int create_new_file(const std::string& path);

// A new, empty file under a name of its own in `directory`, open for
// reading and writing; -1 on failure. `temporary_path` receives its name.
// Until place_file, replace_file or remove_file has dealt with it, the
// process's end through exit_process removes it: a copy that stops early
// leaves no half-made file behind.
int create_temporary_file(const std::string& directory, std::string& temporary_path);
// Removes the temporary files of this process that are still unfinished;
// exit_process calls it.
void remove_unfinished_temporary_files();
// Removes the temporary files in `directory` whose makers have ended (a
// copy killed while it made a file); those of running copies stay.
void remove_stale_temporary_files(const std::string& directory);

// Gives a complete temporary file its final name, unless a file of that
// name exists already. The temporary name is gone afterwards in every case.
// A rename that refuses to replace is used where the file system has one,
// so no hard link is needed; elsewhere a link, then the removal of the
// temporary name.
enum class Placed { placed, already_there, failed };
Placed place_file(const std::string& temporary_path, const std::string& path);

// Gives a file a second name and drops its first, unless a file of the
// new name exists already; then nothing changes. At every moment the file
// has at least one of the two names.
Placed rename_if_new(const std::string& from, const std::string& to);

// Gives a complete file the name `path` in one step, replacing what had it
// (a link under that name is replaced, not followed), and makes the new name
// last on the disk; false on failure.
bool replace_file(const std::string& from, const std::string& path);

// Writes a file whole, crash-safely: the pieces, one after another, go to a
// temporary file in the folder of `path` (one of create_temporary_file's),
// which is made durable, then given the name `path`, and the folder's
// entries made durable after it. A reader of `path` finds the old file or
// the new one whole; a run that stops on the way leaves no half-made file.
// With `access_of` (an open file) the new one takes its permissions and
// owner, as copy_file_access gives them. Naming::replace puts it in the
// place of whatever has the name (a link is replaced, not followed);
// Naming::only_new leaves a file that has it already (already_there). On
// failure the temporary name is gone and last_error_text() says why.
enum class Naming { replace, only_new };
Placed save_file(const std::string& path, std::initializer_list<std::string_view> pieces, int access_of = -1,
                 Naming naming = Naming::replace);
// The same for `content` under a temporary name of the caller's
// (`temporary_path`, which one left there by a killed run may hold), and
// in the place of what has the name. A file `for_group` is readable by its
// owner and group alone (it holds secrets), whatever the umask allows
// others. False on any failure.
bool write_file_whole(const std::string& temporary_path, const std::string& path, const std::string& content,
                      bool for_group = false);
// The same for one of many files written into a folder at once: the file is
// made durable, its name is not; one sync_directory of the folder after the
// last of them makes all their names last.
bool write_file_of_many(const std::string& temporary_path, const std::string& path, const std::string& content);
// The same for a file whose loss costs only time (a cache): nothing is
// synced, so a crash may leave the old file, the new one, or an empty one.
bool write_cache_file(const std::string& temporary_path, const std::string& path, const std::string& content);
// Gives the file `to` the permissions and, where allowed, the owner of
// `from`, so that a file put in another's place serves the same users.
void copy_file_access(int from, int to);
// The open file is still the one the path names: no rename has put another
// file in its place since it was opened.
bool names_open_file(int fd, const std::string& path);

// Writes the whole text at the descriptor's position, again after an
// interruption; false when the descriptor takes no more.
bool write_all(int fd, const std::string& text);

// The process's standard output and standard error, for the shell commands.
void write_standard_output(const std::string& text);
void write_standard_error(const std::string& text);
// The next line of standard input, without its line feed; false at the end
// of the input when no text is left.
bool read_standard_input_line(std::string& line);

// Advisory whole-file locks between processes, taken without waiting. The
// lock belongs to the open file (not to the process) and ends when it is
// closed. `unsupported` means the file system keeps no such locks.
enum class LockKind { shared, exclusive };
enum class LockResult { locked, busy, unsupported };
LockResult try_lock(int fd, LockKind kind);

// A second lock on the same open file, apart from the whole-file one: a
// lock on one byte at `offset` (past anything the file holds), which also
// belongs to the open file and ends when it is closed or unlocked.
LockResult try_lock_byte(int fd, std::int64_t offset, LockKind kind);
void unlock_byte(int fd, std::int64_t offset);

} // namespace quorvel::platform
