// same_ignoring_case: byte by byte through tolower.
#include "core/letter_case.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

// Sizes are compared first, so std::equal stays within b; the casts keep bytes above 127 from
// reaching tolower as negative numbers.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace quorvel
