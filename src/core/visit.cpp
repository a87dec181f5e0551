// The process-wide visit state.
#include "core/visit.h"

#include <memory>

namespace quorvel {

Visit visit;

void reset_visit() {
    std::destroy_at(&visit);
    std::construct_at(&visit);
}

} // namespace quorvel
