// The case-blind search, upper case in place, and the local date of a time.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "terminal/text_helpers.h"

namespace quorvel {
namespace {

using namespace terminal;

// An empty needle is found in "x" but not in an empty haystack. In the last row 31 digits come
// before TAIL, so it starts just past the part that is searched.
TEST(TextHelpers, ContainsIgnoresCase) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool found;
    };
    const Case cases[] = {
        {"xABCx", "abc", true}, {"Alice Smith", "SMI", true}, {"Bob", "bobby", false}, {"x", "", true},
        {"", "", false},        {"", "a", false},             {"ab-cd", "B-C", true},
        // Only the first 31 characters of each count.
        {"0123456789012345678901234567890TAIL", "TAIL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contains_ignore_case(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
}

// The brace comes right after 'z' in ASCII and would show a range that is one too wide. The byte
// 0xE4 lies outside ASCII and must stay as it is.
TEST(TextHelpers, UpperCaseChangesLettersOnly) {
    std::string text = "abz AZ 09 {}~\xe4";
    upper_case(text.data());
    EXPECT_EQ(text, "ABZ AZ 09 {}~\xe4");
}

// The years come back with two digits, so 2000 gives 0. February 2038 lies beyond the last second
// a signed 32-bit time can hold, so that row needs the 64-bit value all the way through.
TEST(TextHelpers, UnpackDateGivesTheLocalMonthDayAndYear) {
    struct Case {
        int year, month, day, hour;
    };
    for (const Case c : {Case {1988, 11, 21, 11}, Case {2025, 1, 5, 0}, Case {2000, 12, 31, 23}, Case {2038, 2, 1, 12}}) {
        std::tm t {};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_isdst = -1;
        Date date = unpack_date(static_cast<std::int64_t>(std::mktime(&t)));
        EXPECT_EQ(date.month, c.month) << c.year;
        EXPECT_EQ(date.day, c.day) << c.year;
        EXPECT_EQ(date.year, c.year % 100) << c.year;
    }
}

} // namespace
} // namespace quorvel
