// What the board's door file says of the caller, as the visit and the logs
// that name him take it.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

constexpr int k_user_name_size = 88; // 87 characters and the terminator
constexpr int k_sysop_level = 255;

// What the board's door file (chain.txt, door32.sys or door.sys) says of
// the caller.
struct DoorInfo {
    std::int16_t user_number = 0;
    char user_name[k_user_name_size] = {};
    std::int16_t screen_width = 0;
    std::int16_t screen_height = 0;
    // door32.sys gives no screen size, door.sys no width, and chain.txt may
    // give 0: what is 0 is taken from the caller's line when it reports a
    // window, else 80 by 24.
    bool screen_size_missing = false;
    std::int32_t security_level = 0; // chain.txt keeps the low 8 bits
    std::int32_t sysop_level = k_sysop_level; // the level from which the caller is the sysop
    std::int16_t ansi = 0;
    std::int16_t remote = 0;
    double seconds_left = 0;
    std::int16_t com_port = 0;
    std::int16_t node = 0; // 0 when the door file does not say
    // The caller's line as the file names it, in the form QUORVEL_LINE
    // takes ("telnet:N", "fd:N"); "" when the file names none.
    std::string line;
};

inline bool is_sysop(const DoorInfo& door) { return door.security_level >= door.sysop_level; }

} // namespace quorvel
