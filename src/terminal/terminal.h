// The terminal's own state for the visit: the caller's line and its ring,
// the attributes in force, what the screen has drawn, the menu box's lines
// and the visit's clock; and the parts of the caller's session that the
// session lends it to show and to charge, so that the terminal never reads
// the session, which lives on a floor above it.
#pragma once

#include <cstdint>
#include <string>

#include "core/door_info.h"
#include "core/records.h"

namespace quorvel::terminal {

constexpr int k_ring_size = 256;

// The caller's line. The line's handler writes `head` and the slot at it;
// line_get_byte writes `tail`.
struct SerialPort {
    std::int16_t port_number = 0; // 1 to 4 while a line is in use, 0 for a local visit
    std::uint16_t uart_base = 0;
    std::int16_t irq_vector = 0;
    std::uint16_t pic_mask_bit = 0;
    bool installed = false;
    std::uint8_t ring[k_ring_size] = {};
    std::uint16_t head = 0;
    std::uint16_t tail = 0;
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

// What the caller's session lends the terminal: the door file (ANSI, the
// name on row 2, the sysop, the board's seconds left), the caller's record
// (colour or black and white, the blink pause, the status line, the minutes
// charged) and the menu path that each selection adds to. The record
// changes under the dialogues and the game's actions, so the terminal works
// on the session's own rather than a copy.
struct Lent {
    const DoorInfo* door = nullptr;
    PlayerRecord* caller = nullptr;
    std::string* menu_path = nullptr;
};

struct Terminal {
    SerialPort serial;
    AttributeState attributes;
    ScreenState screen;
    MessageList messages;
    // The visit's clock for the timers (set when the visit begins) and the
    // minutes it may last (time_limits.h).
    std::int64_t visit_start_ms = 0;
    std::int16_t visit_minutes = 0;
    Lent lent;
};

// The process's one terminal.
Terminal& state();
// A fresh terminal, lent the session's parts; the session makes one with
// each fresh visit.
void reset_state(const Lent& lent);

} // namespace quorvel::terminal
