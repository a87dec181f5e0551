// format: vsnprintf into a string of the right length.
#include "core/format.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace quorvel {

// Turns printf arguments and second counts into strings. The two time functions convert through
// localtime_r and hand back the caller's `otherwise` when that fails; local_date_text leaves years
// without exactly four digits to local_time_text.
std::string format(const char* pattern, ...) {
    // Most texts fit the buffer and are formatted once; a longer one is
    // formatted again, into a string of its length.
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    va_list again;
    // vsnprintf uses up the list it is given, so a second pass needs a copy taken before the
    // first.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    std::string text;
    // 511 characters still fit beside the terminator; 512 take the second pass. A negative length,
    // an encoding error, leaves the text empty.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    }
    va_end(again);
    return text;
}

std::string local_time_text(std::int64_t seconds, const char* pattern, const char* otherwise) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    char text[64];
    if (!localtime_r(&t, &local) || std::strftime(text, sizeof text, pattern, &local) == 0) return otherwise;
    return text;
}

std::string local_date_text(std::int64_t seconds, const char* otherwise) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    if (!localtime_r(&t, &local)) return otherwise;
    const int year = local.tm_year + 1900;
    if (year < 1000 || year > 9999) return local_time_text(seconds, "%Y-%m-%d", otherwise);
    char text[] = "YYYY-MM-DD";
    const auto digits = [&](int at, int count, int value) {
        // Fills from the right, so 7 in two places gives '7', then '0': "07".
        for (int i = at + count - 1; i >= at; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
    };
    digits(0, 4, year);
    digits(5, 2, local.tm_mon + 1);
    digits(8, 2, local.tm_mday);
    return text;
}

} // namespace quorvel
