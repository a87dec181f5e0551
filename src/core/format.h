// printf-style formatting into a string, for the many texts the screens and
// the logs fill, and times as local dates.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Seconds since 1970 as the local date and time, with a strftime pattern;
// `otherwise` when the time cannot be shown.
std::string local_time_text(std::int64_t seconds, const char* pattern, const char* otherwise);
// The same with the pattern "%Y-%m-%d", for pages that show tens of
// thousands of dates: the digits are put down directly rather than by
// strftime, which costs as much as the local time itself.
std::string local_date_text(std::int64_t seconds, const char* otherwise);

} // namespace quorvel
