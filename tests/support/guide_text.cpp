// Reading the guide's recipes.
#include "support/guide_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorvel::testing {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Read once, at the first call, and shared by later ones.
const std::string& guide() {
    static const std::string text = read_file(std::string(QUORVEL_SOURCE_DIR) + "/docs/sysop.md");
    return text;
}

std::string command(const std::string& start) {
    std::size_t at = guide().find("\n    " + start);
    EXPECT_NE(at, std::string::npos) << start;
    if (at == std::string::npos) return "";
    // Skips the line break and the four blanks that the search matched, 1 + 4 = 5, so the result
    // begins with `start`.
    at += 5;
    return guide().substr(at, guide().find('\n', at) - at);
}

std::string fenced_block(const std::string& marker) {
    std::size_t at = guide().find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    if (at == std::string::npos) return "";
    // The last fence before the marker opens its block; the rest of that fence's line is skipped,
    // and the closing fence is left out.
    std::size_t open = guide().rfind("```", at);
    std::size_t start = guide().find('\n', open) + 1;
    return guide().substr(start, guide().find("```", at) - start);
}

// The search goes on after the inserted text, so a `to` that contains its own `from` is not
// replaced again.
std::string replaced(std::string text, const std::map<std::string, std::string>& names) {
    for (const auto& [from, to] : names)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

} // namespace quorvel::testing
