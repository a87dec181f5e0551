// printf-style formatting into a string, for the many texts the screens and
// the logs fill.
#pragma once

#include <string>

namespace quorvel {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

} // namespace quorvel
