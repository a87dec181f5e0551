// The visit's store.
#include "terminal/visit_store.h"

#include <memory>

namespace quorvel {

namespace {
datafile::Store g_store;
}

datafile::Store& visit_store() { return g_store; }

void reset_visit_store() {
    // The store is closed before it is destroyed, and the new one is built in the same storage, so
    // references that visit_store() gave out earlier still name the store in use.
    g_store.close();
    std::destroy_at(&g_store);
    std::construct_at(&g_store);
}

} // namespace quorvel
