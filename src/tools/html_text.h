// Text from the data file made safe for a web page: the file's 8-bit text is
// code page 437, the page is UTF-8, and nothing a caller typed may become
// markup or script.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::tools {

// The bytes as UTF-8 with & < > " ' written as references, so that the
// result is safe in text and in quoted attributes; control bytes, which no
// page may hold, become U+FFFD.
std::string html_escape(const std::string& cp437);
// The same, appended to `html`.
void append_html_escaped(std::string& html, std::string_view cp437);

} // namespace quorvel::tools
