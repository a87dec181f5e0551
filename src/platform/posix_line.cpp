// The caller's line on Linux. Until the line driver lands every visit is
// local: no line can be opened.
#include "platform/posix_line.h"

namespace quorvel::platform::posix_line {

bool open(const LineChoice&, ReceiveHandler) { return false; }
void close() {}
bool write(const char*, std::size_t) { return false; }
void flush() {}
bool carrier() { return false; }
int wake_fd() { return -1; }

} // namespace quorvel::platform::posix_line
