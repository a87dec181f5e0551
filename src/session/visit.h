// The caller's session: the door information, the caller's own player
// record, the menu path, the visit's flags and the current game. One
// instance, `visit`, lives for the whole run; tests start each run from a
// fresh one. It lends the terminal the door information, the caller's record
// and the menu path (terminal/terminal.h), which keeps the line, the
// attributes and the screen itself. The visit's data file is its store
// (terminal/visit_store.h). No floor below the dialogues reads the session:
// what one needs of it is passed.
#pragma once

#include <cstdint>
#include <string>

#include "core/door_info.h"
#include "core/records.h"

namespace quorvel {

struct Visit {
    DoorInfo door;
    std::string program_path; // argument 0, for the program's directory
    // The command line's choice of the caller's character set ("utf-8" or
    // "cp437"); empty when QUORVEL_CHARSET decides.
    std::string line_charset;
    PlayerRecord caller_record {};
    bool new_player = false;
    bool show_slot_counts = false; // the statistics box also counts games and challenges
    bool begun = false; // visit_begin has taken the keyboard and the line
    std::string menu_path;
    int bulletin_answer = -1; // bulletin_status's first answer, -1 until asked
    bool visit_logged = false; // the activity log holds this visit's start
    GameRecord current_game {};
    std::uint8_t view[64] = {};
};

extern Visit visit;

// Starts a run from a fresh Visit and a fresh terminal lent its parts.
void reset_visit();

} // namespace quorvel
