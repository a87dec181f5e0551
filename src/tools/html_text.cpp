// Escaping for the web pages. The text is made UTF-8 first; every byte of a
// UTF-8 sequence is 0x80 or above, so the bytes below can be judged alone.
#include "tools/html_text.h"

#include <algorithm>

#include "tools/cp437_text.h"

namespace quorvel::tools {

namespace {

// Printable ASCII that means nothing in HTML: the same on the page.
bool plain(char c) { return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\''; }

} // namespace

void append_html_escaped(std::string& html, std::string_view cp437) {
    // Most names need nothing done.
    if (std::all_of(cp437.begin(), cp437.end(), plain)) {
        html += cp437;
        return;
    }
    for (char c : utf8_of(std::string(cp437))) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        default:
            if ((c >= 0 && c < 0x20) || c == 0x7F)
                html += "\uFFFD";
            else
                html += c;
        }
    }
}

std::string html_escape(const std::string& cp437) {
    std::string html;
    append_html_escaped(html, cp437);
    return html;
}

} // namespace quorvel::tools
