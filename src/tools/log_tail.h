// The last lines of the activity log.
#pragma once

#include <string>

namespace quorvel::tools {

// The last `count` whole lines of the file, each with its newline; false
// when the file cannot be read. Only the end of the file is read.
bool last_lines(const std::string& path, int count, std::string& lines);

} // namespace quorvel::tools
