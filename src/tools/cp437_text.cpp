// Code page 437 to UTF-8, byte by byte, through the console's table.
#include "tools/cp437_text.h"

#include <algorithm>

#include "platform/cp437.h"

namespace quorvel::tools {

std::string utf8_of(const std::string& cp437) {
    // Control bytes stay; each format escapes them its way.
    const auto high = std::find_if(cp437.begin(), cp437.end(), [](char c) { return (c & 0x80) != 0; });
    std::string out(cp437.begin(), high);
    for (auto byte = high; byte != cp437.end(); ++byte) {
        if ((*byte & 0x80) == 0)
            out += *byte;
        else
            platform::append_cp437_as_utf8(out, static_cast<unsigned char>(*byte));
    }
    return out;
}

} // namespace quorvel::tools
