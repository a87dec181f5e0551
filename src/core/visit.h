// The state of the one visit this process serves: the caller's door
// information, the open data file with its header, the caller's own player
// record, the line, the screen and the current game. One instance, `visit`,
// lives for the whole run; tests start each run from a fresh one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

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

constexpr int k_ring_size = 256;

// The caller's line. The receiver writes `head` and the slot at it; the
// visit writes `tail`.
struct SerialPort {
    std::int16_t port_number = 0; // 1 to 4 while a line is in use, 0 for a local visit
    std::uint16_t uart_base = 0;
    std::int16_t irq_vector = 0;
    std::uint16_t pic_mask_bit = 0;
    bool installed = false;
    std::uint8_t ring[k_ring_size] = {};
    std::atomic<std::uint16_t> head{0};
    std::atomic<std::uint16_t> tail{0};
};

// Which attributes the output has turned on since the last reset, and the
// copy kept while the status line is drawn.
struct AttributeState {
    std::uint16_t flags = 0;
    std::uint16_t saved = 0;
};

constexpr int k_box_rows = 10;

// What the current screen has drawn once, and the row-1 and status-line
// timers.
struct ScreenState {
    bool time_line_drawn = false;
    bool minutes_shown = false;
    std::int16_t last_minutes_shown = -1;
    bool menu_frame_drawn = false;
    bool caller_name_drawn = false;
    std::int16_t box_line_lengths[k_box_rows] = {}; // kept across clear_screen
    std::int64_t last_status_time = 0;
    bool status_busy = false;
};

constexpr int k_message_width = 38;

// The lines a dialogue shows in the menu box.
struct MessageList {
    char lines[k_box_rows][k_message_width + 1] = {};
    int count = 0;
};

constexpr std::size_t k_menu_path_limit = 1023;

// What the lookups by user number have seen of the player list: the record
// of each number met (its first on the list) and the last record walked,
// where the next lookup of a number not met goes on. Kept for the open
// data file only.
struct PlayersSeen {
    int data_file = -1;
    // By user number + 32768 (every value a record can hold): the record
    // number, 0 when not met; empty before the first walk.
    std::vector<std::int16_t> records;
    int last = 0; // 0: no walk yet
    int last_user_number = 0;
};

struct Visit {
    DoorInfo door;
    std::string program_path; // argument 0, for the program's directory
    // The command line's choice of the caller's character set ("utf-8" or
    // "cp437"); empty when QUORVEL_CHARSET decides.
    std::string line_charset;
    int data_file = -1;
    HeaderRecord file_header {};
    PlayerRecord caller_record {};
    PlayerRecord lookup_record {}; // another player, as find_player found him
    PlayersSeen players_seen;
    bool new_player = false;
    bool show_slot_counts = false; // the statistics box also counts games and challenges
    // The visit's clock: the wall time for charging and stamps, the
    // monotonic one for the timers.
    StoredTime visit_start_time = 0;
    std::int64_t visit_start_ms = 0;
    std::int16_t visit_minutes = 0;
    bool begun = false; // visit_begin has taken the keyboard and the line
    SerialPort serial;
    AttributeState attributes;
    ScreenState screen;
    MessageList messages;
    std::string menu_path;
    int bulletin_answer = -1; // bulletin_status's first answer, -1 until asked
    bool visit_logged = false; // the activity log holds this visit's start
    bool activity_log_refused = false; // quorvel.log is no regular file, and quorvel.er1 says so
    GameRecord current_game {};
    std::uint8_t view[64] = {};
};

extern Visit visit;

// Starts a run from a fresh Visit.
void reset_visit();

} // namespace quorvel
