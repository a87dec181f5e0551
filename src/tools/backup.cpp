// The backup: the image read under the shared action lock, which is let go
// before the copy is written, so that a visit waits only for the read.
#include "tools/backup.h"

#include "core/format.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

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
    // The file stays open, for its permissions and owner, but no longer
    // keeps an action waiting.
    platform::unlock_byte(file.fd, datafile::k_action_lock_offset);
    const std::string& bytes = file.image.bytes;
    if (platform::save_file(target, {bytes}, file.fd) != platform::Placed::placed) {
        err += format("%s: the backup cannot be written (%s); nothing was replaced\n", target.c_str(),
                      platform::last_error_text().c_str());
        return k_exit_usage;
    }
    if (file.journal_hot)
        out += format("%s: holds an interrupted action, rolled back in the copy; the data file itself is rolled back "
                      "by the next visit\n",
                      platform::find_file(directory, datafile::k_journal_name).c_str());
    out += format("copied %s to %s, %zu record%s\n", file.path.c_str(), target.c_str(), bytes.size() / k_record_size,
                  bytes.size() / k_record_size == 1 ? "" : "s");
    return k_exit_sound;
}

} // namespace quorvel::tools
