// Words compared without regard to letter case: door file names and their
// fields, the character set named on the command line, the journal's note of
// the data file's name, players' names.
#pragma once

#include <string_view>

namespace quorvel {

// The two are the same text but for the case of their letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

} // namespace quorvel
