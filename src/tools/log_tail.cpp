// Reading a log from its end, a block at a time, until it holds enough line
// ends or the file's start is reached.
#include "tools/log_tail.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"

namespace quorvel::tools {

namespace {
constexpr std::int64_t k_block = 65536;
}

bool last_lines(const std::string& path, int count, std::string& lines) {
    const int fd = platform::open_read_only(path);
    if (fd < 0) return false;
    const std::int64_t length = platform::file_length(fd);
    std::string end; // the last bytes of the file
    std::int64_t start = length;
    auto line_ends = [&end] { return std::count(end.begin(), end.end(), '\n'); };
    while (start > 0 && line_ends() <= count) {
        const std::int64_t from = std::max<std::int64_t>(0, start - k_block);
        std::string block(static_cast<std::size_t>(start - from), '\0');
        if (platform::read_at(fd, from, block.data(), block.size()) != static_cast<long>(block.size())) break;
        end = block + end;
        start = from;
    }
    platform::close_file(fd);
    // Whole lines only: one cut by the start of the block read, and a last
    // one still being written, are left out.
    std::vector<std::string> whole;
    std::size_t at = 0;
    if (start > 0) at = end.find('\n') == std::string::npos ? end.size() : end.find('\n') + 1;
    for (std::size_t next; (next = end.find('\n', at)) != std::string::npos; at = next + 1)
        whole.push_back(end.substr(at, next + 1 - at));
    lines.clear();
    const std::size_t first = whole.size() > static_cast<std::size_t>(std::max(count, 0))
                                  ? whole.size() - static_cast<std::size_t>(std::max(count, 0))
                                  : 0;
    for (std::size_t i = first; i < whole.size(); ++i) lines += whole[i];
    return true;
}

} // namespace quorvel::tools
