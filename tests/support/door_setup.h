// A program directory set up as a board sets it up for an end-to-end visit:
// the built program, chain.txt for a sysop on COM1, and a logged file error,
// so that the visit stops at the notice's "Spacebar to continue".
#pragma once

#include "support/visit_run.h"

namespace quorvel::testing {

void prepare_notice_visit(const TempDir& dir, Caller caller = {});

// Raw mode, as a board leaves the caller's line for a door.
void make_raw(int fd);

} // namespace quorvel::testing
