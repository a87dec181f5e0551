// The visit's data file: the one store a visit works on, opened by the
// program's entry and closed at the visit's end. The key wait ends its
// action (keys.h); the dialogues above read and write through it until the
// caller's session passes it to them.
#pragma once

#include "datafile/store.h"

namespace quorvel {

datafile::Store& visit_store();

// A fresh, closed store in place of the visit's; tests start each run with
// one.
void reset_visit_store();

} // namespace quorvel
