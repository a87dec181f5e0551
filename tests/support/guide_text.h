// The sysop's guide (docs/sysop.md) as the tests read it, so that its
// recipes are run as they stand: a command line of it, a fenced block of
// it, and its paths replaced by a test's own.
#pragma once

#include <map>
#include <string>

namespace quorvel::testing {

// The whole of a file, "" when there is none.
std::string read_file(const std::string& path);

const std::string& guide();

// The guide's command line (indented by four blanks) that starts with `start`.
std::string command(const std::string& start);

// The fenced block of the guide that holds `marker`.
std::string fenced_block(const std::string& marker);

// The text with every `from` of the table replaced by its `to`.
std::string replaced(std::string text, const std::map<std::string, std::string>& names);

} // namespace quorvel::testing
