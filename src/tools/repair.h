// quorvel repair: the data file mended in the way that loses least. The
// file is first copied to QUORVEL.BAK (an older backup keeps its own name
// with its date), the mended file is written under a temporary name and
// renamed into place only once check finds nothing in it, so that the data
// file is at every moment either the old one or the repaired one. A file
// that cannot be mended is left exactly as it was, with the reason.
#pragma once

#include <string>
#include <vector>

#include "tools/data_image.h"

namespace quorvel::tools {

// One change: what was done, and what a player will notice of it.
struct Change {
    std::string done;
    std::string noticed;
};

// The mends made on the image itself, before the type lists are rebuilt:
// the records one by one, the slots, the move histories and note chains.
// `released` receives the records that nothing reaches any more, to be
// released through the record store; `lists_broken` is set when only a
// rebuild of the lists mends them. Returns "" or why the file cannot be
// mended.
struct Mending {
    std::vector<Change> changes;
    std::vector<int> released;
    bool lists_broken = false;
};
std::string mend_image(DataImage& image, Mending& mending);

// Returns 0 when the file is sound afterwards (mended or already sound),
// 1 when it cannot be mended, 2 or 3 as the other commands do.
int repair(const std::string& directory, std::string& out, std::string& err);

} // namespace quorvel::tools
