// The text helpers. unpack_date reads the date off the standard 24-character
// text form of the local time.
#include "terminal/text_helpers.h"

#include <cstring>
#include <ctime>
#include <string>

namespace quorvel::terminal {

namespace {

constexpr std::size_t k_compared_length = 31;

// Works on a copy cut to 31 characters; the string's own terminating zero is what stops
// upper_case.
std::string upper_copy(std::string_view text) {
    std::string copy(text.substr(0, k_compared_length));
    upper_case(copy.data());
    return copy;
}

// Anything but a digit counts as 0, which suits a day below 10, padded with a blank: " 5" gives 0
// * 10 + 5.
int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

} // namespace

bool contains_ignore_case(std::string_view haystack, std::string_view needle) {
    if (haystack.empty()) return false;
    return upper_copy(haystack).find(upper_copy(needle)) != std::string::npos;
}

std::string printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        // Without the unsigned cast, bytes from 128 up could be negative where char is signed and
        // would be replaced as control bytes.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) c = '?';
    }
    return shown;
}

void upper_case(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

Date unpack_date(std::int64_t time) {
    static constexpr char k_months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    std::time_t t = static_cast<std::time_t>(time);
    const char* text = std::ctime(&t); // "Mon Nov 21 11:31:54 1988\n"
    Date date;
    // A time that cannot be converted gives the date 0/0/0.
    if (!text || std::strlen(text) < 24) return date;
    for (int m = 0; m < 12; ++m)
        if (std::memcmp(text + 4, k_months + 3 * m, 3) == 0) date.month = static_cast<std::int16_t>(m + 1);
    // The text has fixed columns: the sample above gives month 11 from offset 4, day 21 from
    // offset 8 and year 88 from offset 22.
    date.day = static_cast<std::int16_t>(digit(text[8]) * 10 + digit(text[9]));
    date.year = static_cast<std::int16_t>(digit(text[22]) * 10 + digit(text[23]));
    return date;
}

} // namespace quorvel::terminal
