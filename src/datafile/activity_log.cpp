// Writing the activity log.
#include "datafile/activity_log.h"

#include <array>
#include <cstring>

#include "core/format.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

// A record's name field, its NUL included; the challenge's two are as long.
constexpr std::size_t k_name_field_size = sizeof PlayerRecord::name;
// log_player_event cuts names at this one size, so the two records' fields must stay equally long.
static_assert(sizeof ChallengeRecord::challengee_name == k_name_field_size);

std::string now_text() { return local_time_text(platform::os().wall_time(), "%Y-%m-%d %H:%M:%S", "(no time)"); }

} // namespace

// Copies runs of plain bytes whole and stops only at a byte to escape: a, newline, b comes out as
// "a\x0ab", so quoted text cannot break a log line in two.
void append_log_quoted(std::string& out, std::string_view text) {
    static constexpr char k_hex[] = "0123456789abcdef";
    // Built at compile time. Bytes from 0x80 up are not marked, so accented letters pass as they
    // are.
    static constexpr auto k_escaped = [] {
        std::array<bool, 256> escaped {};
        for (int c = 0; c < 0x20; ++c) escaped[static_cast<std::size_t>(c)] = true;
        escaped['"'] = escaped['\\'] = escaped[0x7F] = true;
        return escaped;
    }();
    out += '"';
    std::size_t plain = 0; // the start of the bytes that stand as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up index the upper half of the table and not a
        // negative place.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!k_escaped[c]) continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\')
            out += {'\\', static_cast<char>(c)};
        else
            out += {'\\', 'x', k_hex[c >> 4], k_hex[c & 0xF]};
    }
    out.append(text, plain);
    out += '"';
}

std::string log_quoted(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_log_quoted(out, text);
    return out;
}

// Without a door the line carries node 0, user 0 and an empty name. The event goes in as it is, so
// free text inside it should come through log_quoted first, as log_player_event does with names.
std::string activity_line(const DoorInfo* door, const std::string& event) {
    const DoorInfo none;
    const DoorInfo& who = door ? *door : none;
    std::string line = format("%s node %d user %d ", now_text().c_str(), who.node, who.user_number);
    return line + log_quoted(who.user_name) + ' ' + event + '\n';
}

// The line is made now and only held, so it carries the time of the event and not that of its
// writing; log_now appends at once.
void Store::log(const std::string& event) { held_lines_.push_back(activity_line(worker.door, event)); }

void Store::log_now(const std::string& event) { append_log(activity_line(worker.door, event)); }

void Store::append_log(const std::string& line) {
    const std::string path = file_path(k_activity_log_name);
    // The notice needs all three: the append failed, none was given before, and the path is
    // something other than a regular file.
    if (!platform::append_file(path, line) && !log_refused_ && platform::entry_kind(path) == platform::Entry::other) {
        log_refused_ = true; // said once, not at every event
        log_line(format("%s is a symbolic link or no regular file: not followed, nothing written to it", path.c_str()));
    }
}

void log_player_event(Store& store, const std::string& what, int user_number, const char* name) {
    std::string text(name, strnlen(name, k_name_field_size));
    store.log(format("%s user %d ", what.c_str(), user_number) + log_quoted(text));
}

void log_game_event(Store& store, const GameRecord& game, const std::string& what) {
    store.log(format("game %d (record %d): %s", game.game_number, game.record_number, what.c_str()));
}

void log_game_end(Store& store, const GameRecord& game) {
    const char* result = "no result";
    // The values are matched whole, not as bits: 3 would stay "no result".
    switch (game.result) {
    case 1: result = "black won, red has no move left"; break;
    case 2: result = "red won, black has no move left"; break;
    case 4: result = "red resigned, black won"; break;
    case 8: result = "black resigned, red won"; break;
    case 16: result = "drawn by agreement"; break;
    }
    log_game_event(store, game, format("game end: %s after %d moves", result, game.move_count));
}

// Reads the store's header, so the new settings must be in it before the call.
void log_settings_changed(Store& store) {
    const HeaderRecord& h = store.header();
    store.log(format("settings changed: %d minutes a day, %d idle, %d games, kept %d days, port 0x%x irq %d",
                     h.daily_minutes, h.idle_minutes, h.max_games, h.keep_days, h.comm_base, h.comm_irq));
}

} // namespace quorvel::datafile
