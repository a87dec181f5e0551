// Program directories for end-to-end visits.
#include "support/door_setup.h"

#include <termios.h>

#include <filesystem>

namespace quorvel::testing {

void prepare_notice_visit(const TempDir& dir, Caller caller) {
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    caller.remote = 1;
    caller.com_port = 1;
    caller.security = 255;
    dir.write("chain.txt", chain_text(caller));
    dir.write("quorvel.er1", "\r\nMon Nov 21 11:31:54 1988\r\nError in record 3\r\n");
}

void make_raw(int fd) {
    termios mode {};
    tcgetattr(fd, &mode);
    cfmakeraw(&mode);
    tcsetattr(fd, TCSANOW, &mode);
}

} // namespace quorvel::testing
