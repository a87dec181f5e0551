// Text of the data file (code page 437, as the door shows it) as the UTF-8
// that the tools' output formats carry.
#pragma once

#include <string>

namespace quorvel::tools {

std::string utf8_of(const std::string& cp437);

} // namespace quorvel::tools
