// Escaping for the web pages. The text is made UTF-8 first; every byte of a
// UTF-8 sequence is 0x80 or above, so the bytes below can be judged alone.
#include "tools/html_text.h"

#include "tools/cp437_text.h"

namespace quorvel::tools {

std::string html_escape(const std::string& cp437) {
    std::string out;
    for (char c : utf8_of(cp437)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if ((c >= 0 && c < 0x20) || c == 0x7F)
                out += "\uFFFD";
            else
                out += c;
        }
    }
    return out;
}

} // namespace quorvel::tools
