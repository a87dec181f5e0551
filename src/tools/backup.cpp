// The backup: the image read under the shared action lock, which is let go
// before the copy is written, so that a visit waits only for the read.
#include "tools/backup.h"

#include "core/format.h"
#include "datafile/store.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

int backup(const std::string& directory, const std::string& destination, std::string& out, std::string& err) {
    std::string target = destination;
    if (platform::is_directory(target)) target = platform::as_folder(target) + datafile::k_data_file_name;
    const std::string folder = platform::folder_of(target);

    std::string temporary;
    int fd = -1;
    std::string bytes, path;
    bool rolled_back = false;
    {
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
        fd = platform::create_temporary_file(folder, temporary);
        if (fd >= 0) platform::copy_file_access(file.fd, fd);
        bytes = std::move(file.image.bytes);
        path = file.path;
        rolled_back = file.journal_hot;
    }
    bool written = fd >= 0 &&
                   platform::write_at(fd, 0, bytes.data(), bytes.size()) == static_cast<long>(bytes.size()) &&
                   platform::sync_file(fd) == 0;
    if (fd >= 0) written = platform::close_file(fd) == 0 && written;
    if (!written || !platform::replace_file(temporary, target)) {
        const std::string reason = platform::last_error_text();
        if (fd >= 0) platform::remove_file(temporary);
        err += format("%s: the backup cannot be written (%s); nothing was replaced\n", target.c_str(), reason.c_str());
        return k_exit_usage;
    }
    if (rolled_back)
        out += format("%s: holds an interrupted action, rolled back in the copy; the data file itself is rolled back "
                      "by the next visit\n",
                      platform::find_file(directory, datafile::k_journal_name).c_str());
    out += format("copied %s to %s, %zu record%s\n", path.c_str(), target.c_str(), bytes.size() / k_record_size,
                  bytes.size() / k_record_size == 1 ? "" : "s");
    return k_exit_sound;
}

} // namespace quorvel::tools
