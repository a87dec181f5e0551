// The state of the one visit this process serves: the caller's door
// information, the caller's own player record, the line, the screen and the
// current game. One instance, `visit`, lives for the whole run; tests start
// each run from a fresh one. The visit's data file is its store
// (terminal/visit_store.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/door_info.h"
#include "core/records.h"

namespace quorvel {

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

struct Visit {
    DoorInfo door;
    std::string program_path; // argument 0, for the program's directory
    // The command line's choice of the caller's character set ("utf-8" or
    // "cp437"); empty when QUORVEL_CHARSET decides.
    std::string line_charset;
    PlayerRecord caller_record {};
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
    GameRecord current_game {};
    std::uint8_t view[64] = {};
};

extern Visit visit;

// Starts a run from a fresh Visit.
void reset_visit();

} // namespace quorvel
