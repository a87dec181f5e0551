// quorvel backup DEST: a copy of the data file taken while callers play. It
// waits only for an action a visit is writing, never for the visit, and
// copies the file as a start would find it: with a hot journal beside it,
// the copy is the file rolled back, the live file left for the next visit.
// The copy is written under a temporary name beside DEST, synced, and
// renamed over DEST, so that DEST is always a whole backup, old or new.
#pragma once

#include <string>

namespace quorvel::tools {

// DEST may name a folder: the copy is then DEST/QUORVEL.DAT. Returns 0 when
// the copy is in place, 2 or 3 as the other commands do.
int backup(const std::string& directory, const std::string& destination, std::string& out, std::string& err);

} // namespace quorvel::tools
