// Log-on notices: `quorvel -M chain.txt` prints the caller's new challenges,
// the answers to his own and whether it is his move, on the local console,
// and changes nothing in the data file.
#pragma once

#include <string>

namespace quorvel::door {

void logon_notices(const std::string& program_path, const std::string& door_path);

} // namespace quorvel::door
