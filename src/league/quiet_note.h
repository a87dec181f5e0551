// The quiet note as it lies in quorvel.lgq: what a round that left nothing
// to do saw (league/quiet.h says what for). Its bytes are fixed-width
// little-endian numbers and length-prefixed names behind a tag, closed by
// their CRC-32, so that a visit's start reads it with one read and no
// parsing, and a note cut short or damaged (it is written without a sync)
// is no note.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel::league {

// An inbox and its folder's mark when it was last found to hold no packet
// file.
struct NotedFolder {
    std::string path;
    platform::FileMark mark;
    bool operator==(const NotedFolder&) const = default;
};

struct QuietNote {
    std::uint32_t changes = 0;  // the data file's change count after the round
    std::int64_t resend_at = 0; // when the first packet waiting goes again; 0 when none waits
    std::int64_t marked_ns = 0; // the stamp clock just before the inboxes' marks were taken
    std::string state_name, ledger_name; // as found in the program's directory
    platform::FileMark state_mark, ledger_mark;
    std::vector<NotedFolder> inboxes;
    std::vector<std::string> tidings; // the players (Name@TAG) with tidings waiting
    bool operator==(const QuietNote&) const = default;
};

std::string note_bytes(const QuietNote& note);
// The note, unless the bytes are none's (cut short, damaged, another tag).
std::optional<QuietNote> note_of_bytes(const std::string& bytes);

} // namespace quorvel::league
