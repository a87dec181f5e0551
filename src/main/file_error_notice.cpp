// The file-error notice. The log is looked for whatever the case of its
// name, as it is written as quorvel.er1.
#include "main/file_error_notice.h"

#include "datafile/store.h"
#include "platform/files.h"
#include "session/visit.h"
#include "terminal/screen.h"

namespace quorvel::door {

void show_file_error_notice() {
    if (!is_sysop(visit.door)) return;
    if (!platform::is_regular_file(datafile::program_file_path(visit.program_path, "QUORVEL.ER1"))) return;
    terminal::show_message({"A file error has occurred!", "", "Please read the RECOVER.TXT", "file in your Quorvel",
                            "directory!"});
    terminal::wait_space();
}

} // namespace quorvel::door
