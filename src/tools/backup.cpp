// The backup: the image read under the shared action lock, which is let go
// before the copy is written, so that a visit waits only for the read. On a
// board in a league the league's files are read under the same lock, so
// that they go with the copy: the ledger, written with the data file's
// actions, as those actions left it (as a hot journal's rollback leaves it),
// and the state, which a round writes after its action, as of that action
// or the one before, which the round's rules take up.
#include "tools/backup.h"

#include <optional>
#include <span>

#include "core/format.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "league/ledger.h"
#include "league/state.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

namespace {

// A file beside the data file as the backup copies it: its text (nothing:
// there is none) and a descriptor of it for its permissions and owner.
struct Beside {
    std::string name;
    std::optional<std::string> text;
    int fd = -1;
    Beside(const char* file_name) : name(file_name) {}
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    ~Beside() {
        if (fd >= 0) platform::close_file(fd);
    }
};

// Reads the file whole through one descriptor, so that a file renamed over
// it meanwhile is not mixed in; false when it is there and cannot be read.
bool read_beside(const std::string& path, Beside& file) {
    if (platform::entry_kind(path) == platform::Entry::none) return true;
    file.fd = platform::open_read_only(path);
    if (file.fd < 0) return false;
    const std::int64_t length = platform::file_length(file.fd);
    if (length < 0 || length > static_cast<std::int64_t>(league::k_ledger_size_limit)) return false;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (platform::read_at(file.fd, 0, text.data(), text.size()) != static_cast<long>(text.size())) return false;
    file.text = std::move(text);
    return true;
}

// The league's files as the backup copies them, read while the action lock
// is held.
bool read_league_files(const std::string& directory, const LockedFile& file, std::span<Beside> files,
                       std::string& err) {
    for (Beside& beside : files) {
        const std::string path = platform::find_file(directory, beside.name);
        const auto rolled_back = file.rolled_back_files.find(beside.name);
        if (rolled_back != file.rolled_back_files.end()) {
            beside.text = rolled_back->second;
            if (platform::entry_kind(path) == platform::Entry::regular) beside.fd = platform::open_read_only(path);
        } else if (!read_beside(path, beside)) {
            err += format("%s: cannot be read (%s); nothing was written\n", path.c_str(),
                          platform::last_error_text().c_str());
            return false;
        }
    }
    return true;
}

// Writes them beside the copy of the data file at `target` ("and"-joined
// into `copied`); a file that there was none of goes from there too.
bool write_league_files(const std::string& target, std::span<const Beside> files, std::string& copied,
                        std::string& err) {
    for (const Beside& beside : files) {
        const std::string copy = platform::folder_of(target) + beside.name;
        const bool written = beside.text ? platform::save_file(copy, {*beside.text}, beside.fd) ==
                                               platform::Placed::placed
                                         : platform::remove_file(copy) == 0 ||
                                               platform::entry_kind(copy) == platform::Entry::none;
        if (!written) {
            err += format("%s: cannot be written (%s); the copy of the data file is newer than it: run the backup "
                          "again\n",
                          copy.c_str(), platform::last_error_text().c_str());
            return false;
        }
        if (beside.text) copied += (copied.empty() ? "" : " and ") + copy;
    }
    return true;
}

} // namespace

int backup(const std::string& directory, const std::string& destination, std::string& out, std::string& err) {
    std::string target = destination;
    if (platform::is_directory(target)) target = platform::as_folder(target) + datafile::k_data_file_name;
    LockedFile file;
    const Opened opened = open_between_actions(directory, file);
    if (opened == Opened::busy) {
        err += format("%s: busy: the action a visit is writing did not end within 2 seconds; try again\n",
                      file.path.c_str());
        return k_exit_busy;
    }
    if (opened != Opened::opened) {
        err += opened_text(opened, file.path);
        return opened_exit_code(opened);
    }
    Beside both[] = {{league::k_state_name}, {league::k_ledger_name}};
    const std::span<Beside> league_files(both, league::has_state(directory) ? 2 : 0);
    if (!read_league_files(directory, file, league_files, err)) return k_exit_usage;
    // The file stays open, for its permissions and owner, but no longer
    // keeps an action waiting.
    platform::unlock_byte(file.fd, datafile::k_action_lock_offset);
    const std::string& bytes = file.image.bytes;
    if (platform::save_file(target, {bytes}, file.fd) != platform::Placed::placed) {
        err += format("%s: the backup cannot be written (%s); nothing was replaced\n", target.c_str(),
                      platform::last_error_text().c_str());
        return k_exit_usage;
    }
    std::string copied;
    if (!write_league_files(target, league_files, copied, err)) return k_exit_usage;
    if (file.journal_hot)
        out += format("%s: holds an interrupted action, rolled back in the copy; the data file itself is rolled back "
                      "by the next visit\n",
                      (directory + datafile::k_journal_name).c_str());
    out += format("copied %s to %s, %zu record%s\n", file.path.c_str(), target.c_str(), bytes.size() / k_record_size,
                  bytes.size() / k_record_size == 1 ? "" : "s");
    if (!copied.empty()) out += format("copied the league's files with it to %s\n", copied.c_str());
    return k_exit_sound;
}

} // namespace quorvel::tools
