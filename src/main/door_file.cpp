// Reading the board's door file. Its kind is chosen by its name, whatever
// the letter case: door32.sys, door.sys, and anything else is chain.txt. A
// line ends at CR LF, at a lone CR or at a lone LF (boards on Linux write LF
// alone); lines that are missing read as empty.
#include "main/door_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/letter_case.h"
#include "core/visit_stop.h"
#include "datafile/store.h"
#include "main/lifecycle.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "terminal/visit_store.h"

namespace quorvel::door {

namespace {

enum class Kind { chain_txt, door32_sys, door_sys };

struct Layout {
    std::size_t bytes; // only these first bytes of the file are looked at
    std::size_t lines; // and at most this many lines
};
constexpr Layout k_chain_txt {1024, 32};
constexpr Layout k_door32_sys {4096, 11};
constexpr Layout k_door_sys {4096, 52};

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
    return line;
}

Kind kind_of(const std::string& path) {
    const std::string name = platform::file_name_of(path);
    if (same_ignoring_case(name, "door32.sys")) return Kind::door32_sys;
    if (same_ignoring_case(name, "door.sys")) return Kind::door_sys;
    return Kind::chain_txt;
}

// A line as far as its first NUL, as a C string would end it.
std::string_view text_of(std::string_view line) { return line.substr(0, line.find('\0')); }

// As atol: blanks, a sign, digits; values beyond 64 bits stop growing.
std::int64_t parse_whole(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    bool negative = i < line.size() && line[i] == '-';
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        const int digit = line[i] - '0';
        value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
    }
    return negative ? -value : value;
}

// The low 16 bits, as chain.txt's numbers have always been kept.
std::int16_t low_16(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value)));
}

std::int32_t clamp_32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int16_t clamp_16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int16_t>::max()));
}

// As %f into a single-precision number; anything that is not a finite
// number counts as none.
double parse_seconds(std::string_view line) {
    std::string text(text_of(line));
    float value = std::strtof(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

bool is_blank(std::string_view line) { return trimmed(line).empty(); }

void set_name(DoorInfo& info, std::string_view line) {
    std::string_view name = text_of(line).substr(0, k_user_name_size - 1);
    name.copy(info.user_name, name.size());
    info.user_name[name.size()] = '\0';
}

// The lines of the file; those beyond its end are empty.
class Lines {
public:
    Lines(const std::string& content, std::size_t limit) {
        std::size_t start = 0;
        while (lines_.size() < limit && start < content.size()) {
            std::size_t end = content.find_first_of("\r\n", start);
            if (end == std::string::npos) end = content.size();
            lines_.emplace_back(content.data() + start, end - start);
            start = end + 1;
            if (end < content.size() && content[end] == '\r' && start < content.size() && content[start] == '\n')
                ++start;
        }
    }
    // Line `number`, counted from 1.
    std::string_view operator()(std::size_t number) const {
        return number <= lines_.size() ? lines_[number - 1] : std::string_view {};
    }

private:
    std::vector<std::string_view> lines_;
};

// QUORVEL_SYSOP_LEVEL, a positive number; 255 when unset or not one.
std::int32_t sysop_level() {
    std::string text = platform::environment("QUORVEL_SYSOP_LEVEL");
    std::int64_t level = parse_whole(text);
    return level > 0 ? clamp_32(level) : k_sysop_level;
}

void read_chain_txt(const Lines& line, DoorInfo& info) {
    set_name(info, line(2));
    info.screen_width = low_16(parse_whole(line(9)));
    info.screen_height = low_16(parse_whole(line(10)));
    info.screen_size_missing = info.screen_width == 0 || info.screen_height == 0; // 0 is "not given"
    info.security_level = static_cast<std::uint8_t>(parse_whole(line(11)));
    info.ansi = low_16(parse_whole(line(14)));
    info.remote = low_16(parse_whole(line(15)));
    info.seconds_left = parse_seconds(line(16));
    info.com_port = low_16(parse_whole(line(21)));
    info.node = low_16(parse_whole(line(32))); // on boards that write it
}

void read_door32_sys(const Lines& line, DoorInfo& info) {
    enum CommType { local = 0, serial = 1, telnet = 2 };
    const std::int64_t comm_type = parse_whole(line(1));
    const std::int64_t handle = parse_whole(line(2));
    info.remote = comm_type != local;
    if (comm_type == serial) info.line = "fd:" + std::to_string(handle);
    if (comm_type == telnet) info.line = "telnet:" + std::to_string(handle);
    set_name(info, is_blank(text_of(line(7))) ? line(6) : line(7));
    info.security_level = clamp_32(parse_whole(line(8)));
    info.sysop_level = sysop_level();
    info.seconds_left = static_cast<double>(clamp_32(parse_whole(line(9)))) * 60;
    info.ansi = parse_whole(line(10)) >= 1;
    info.node = low_16(parse_whole(line(11)));
    info.screen_size_missing = true;
}

// Line 1 is "COMn:", COM0: for a local caller.
std::int64_t parse_com_port(std::string_view line) {
    std::string_view text = trimmed(line);
    if (same_ignoring_case(text.substr(0, 3), "COM")) text.remove_prefix(3);
    return parse_whole(text);
}

void read_door_sys(const Lines& line, DoorInfo& info) {
    info.com_port = clamp_16(parse_com_port(line(1)));
    info.remote = info.com_port != 0;
    set_name(info, is_blank(text_of(line(36))) ? line(10) : line(36));
    info.security_level = clamp_32(parse_whole(line(15)));
    info.sysop_level = sysop_level();
    info.seconds_left = parse_seconds(line(18));
    info.ansi = same_ignoring_case(trimmed(line(20)), "GR");
    info.screen_height = low_16(parse_whole(line(21)));
    info.node = low_16(parse_whole(line(4)));
    info.screen_size_missing = true;
}

// The line of the user's record number in each kind of file.
std::size_t user_number_line(Kind kind) {
    switch (kind) {
    case Kind::door32_sys: return 5;
    case Kind::door_sys: return 26;
    case Kind::chain_txt: break;
    }
    return 1;
}

// The door file names the caller's line by a descriptor that this process
// must have inherited.
bool line_handle_is_missing(const DoorInfo& info) {
    if (info.line.empty() || info.remote == 0 || !platform::environment("QUORVEL_LINE").empty()) return false;
    std::int64_t handle = parse_whole(std::string_view(info.line).substr(info.line.find(':') + 1));
    return handle < 0 || handle > std::numeric_limits<int>::max() ||
           !platform::descriptor_is_open(static_cast<int>(handle));
}

} // namespace

DoorFile read_door_file(const std::string& path, DoorInfo& info) {
    const Kind kind = kind_of(path);
    const Layout layout = kind == Kind::door32_sys ? k_door32_sys : kind == Kind::door_sys ? k_door_sys : k_chain_txt;
    std::string content;
    if (!platform::read_file(path, content, layout.bytes)) return DoorFile::unreadable;
    const Lines lines(content, layout.lines);

    info = DoorInfo {};
    switch (kind) {
    case Kind::chain_txt: read_chain_txt(lines, info); break;
    case Kind::door32_sys: read_door32_sys(lines, info); break;
    case Kind::door_sys: read_door_sys(lines, info); break;
    }
    // Judged as written, before the cut to 16 bits that would make 65537
    // into user 1.
    const std::int64_t user_number = parse_whole(lines(user_number_line(kind)));
    info.user_number = low_16(user_number);
    if (user_number < 1 || user_number > k_max_user_number) return DoorFile::no_user_number;
    return is_blank(info.user_name) ? DoorFile::no_user_name : DoorFile::read;
}

bool load_visit(const std::string& program_path, const std::string& door_path, datafile::Access access) {
    const DoorFile result = read_door_file(door_path, visit.door);
    if (result == DoorFile::unreadable)
        stop_visit(format("\r\n\r\nCan't read user file '%s'\r\n\r\n", door_path.c_str()), 255);
    if (result == DoorFile::no_user_number || result == DoorFile::no_user_name) {
        // The log-on notices have nothing to tell a caller nobody can name.
        if (access == datafile::Access::notices) return false;
        stop_visit(format("\r\n\r\nThe board gave no %s in %s\r\n\r\n",
                          result == DoorFile::no_user_number ? "valid user number" : "user name", door_path.c_str()),
                   255);
    }
    if (access == datafile::Access::visit && line_handle_is_missing(visit.door))
        stop_visit(format("\r\n\r\nThe caller's line %s named in %s is not open\r\n\r\n", visit.door.line.c_str(),
                          door_path.c_str()),
                   255);
    visit.program_path = program_path;
    return open_visit_store(access);
}

bool open_visit_store(datafile::Access access) {
    datafile::Store& store = visit_store();
    store.worker = {&visit.door, &visit.menu_path};
    // A visit kept waiting tells its caller at once, on the line the
    // header names.
    const datafile::WaitNotice notice {[](const HeaderRecord& header) {
                                           visit_begin(header);
                                           tell_caller("\r\n\r\nWaiting for another node to finish with Quorvel .");
                                       },
                                       [] { tell_caller("."); }};
    return store.open(visit.program_path, access, notice);
}

} // namespace quorvel::door
