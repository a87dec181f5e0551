// Small text helpers shared by the screens: a case-blind search, upper case
// in place, text from outside made safe to show, and the month, day and
// two-digit year of a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::terminal {

// The needle occurs in the haystack, letters compared without regard to
// case; each is looked at up to its 31st character. An empty needle matches
// every non-empty haystack.
bool contains_ignore_case(std::string_view haystack, std::string_view needle);

// 'a' to 'z' become 'A' to 'Z'.
void upper_case(char* text);

// The text with every control byte (below 32, which takes in the markup
// codes, and 127) as '?', so that it shows as written and changes nothing.
std::string printable(std::string_view text);

// A local calendar date as the screens show it with "%02d/%02d/%02d".
struct Date {
    std::int16_t month = 0; // 1 to 12
    std::int16_t day = 0;
    std::int16_t year = 0; // last two digits
    bool operator==(const Date&) const = default;
};

Date unpack_date(std::int64_t time);

} // namespace quorvel::terminal
