// The stops of a visit.
#include "core/visit_stop.h"

#include "core/format.h"

namespace quorvel {

namespace {
// Both functions end in one VisitStop throw, fatal_error after cutting and framing its text.
constexpr std::size_t k_fatal_text_limit = 100;
}

void stop_visit(std::string_view text, int exit_code) { throw VisitStop {exit_code, std::string(text)}; }

void fatal_error(std::string_view text) {
    // The copy gives %s the NUL that a string_view need not have.
    std::string shown(text.substr(0, k_fatal_text_limit));
    stop_visit(format("\r\n\r\nQUORVEL: %s\r\n\r\n", shown.c_str()), 1);
}

} // namespace quorvel
