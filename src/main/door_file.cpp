// Reading chain.txt. Only its first 1024 bytes are looked at; a line ends at
// CR LF, at a lone CR or at a lone LF (boards on Linux write LF alone).
#include "main/door_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/format.h"
#include "core/lifecycle.h"
#include "datafile/store.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "terminal/output.h"

namespace quorvel::door {

namespace {

constexpr std::size_t k_door_bytes = 1024;
constexpr int k_line_starts = 32;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// As atol: blanks, a sign, digits; the result cut to 16 bits.
std::int16_t parse_integer(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    std::uint64_t value = 0; // wraps harmlessly: only the low 16 bits are kept
    while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<unsigned>(*text++ - '0');
    if (negative) value = 0 - value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// As %f into a single-precision number; anything that is not a finite
// number counts as none.
double parse_seconds(const char* text) {
    float value = std::strtof(text, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

int read_door_file(const std::string& path, DoorInfo& info) {
    std::string content;
    if (!platform::read_file(path, content, k_door_bytes)) return -1;

    // Split in place; lines that were not there stay empty.
    char buffer[k_door_bytes + 1] = {};
    std::memcpy(buffer, content.data(), content.size());
    const char* lines[k_line_starts];
    for (auto& line : lines) line = "";
    int count = 0;
    std::size_t start = 0;
    const std::size_t end = content.size();
    while (count < k_line_starts && start <= end) {
        lines[count++] = buffer + start;
        std::size_t i = start;
        while (i < end && buffer[i] != '\r' && buffer[i] != '\n') ++i;
        if (i >= end) break;
        std::size_t next = i + 1;
        if (buffer[i] == '\r' && next < end && buffer[next] == '\n') ++next;
        buffer[i] = '\0';
        start = next;
        if (start >= end) break;
    }

    info = DoorInfo {};
    auto line = [&](int number) { return lines[number - 1]; };
    info.user_number = parse_integer(line(1));
    std::strncpy(info.user_name, line(2), k_user_name_size - 1);
    info.screen_width = parse_integer(line(9));
    info.screen_height = parse_integer(line(10));
    info.security_level = static_cast<std::uint8_t>(parse_integer(line(11)));
    info.ansi = parse_integer(line(14));
    info.remote = parse_integer(line(15));
    info.seconds_left = parse_seconds(line(16));
    info.com_port = parse_integer(line(21));
    info.node = parse_integer(line(32)); // the board's node, on boards that write it
    return 0;
}

void load_visit(const std::string& program_path, const std::string& door_path, datafile::Access access) {
    if (read_door_file(door_path, visit.door) == -1) {
        terminal::put_text(format("\r\n\r\nCan't read user file '%s'\r\n\r\n", door_path.c_str()));
        visit_end();
        platform::exit_process(255);
    }
    visit.program_path = program_path;
    datafile::open_data_file(access);
}

} // namespace quorvel::door
