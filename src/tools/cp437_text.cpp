// Code page 437 to UTF-8, byte by byte, through the console's table.
#include "tools/cp437_text.h"

#include "platform/cp437.h"

namespace quorvel::tools {

std::string utf8_of(const std::string& cp437) {
    std::string out;
    for (unsigned char byte : cp437) {
        if (byte < 0x80)
            out += static_cast<char>(byte); // control bytes stay; each format escapes them its way
        else
            platform::append_cp437_as_utf8(out, byte);
    }
    return out;
}

} // namespace quorvel::tools
