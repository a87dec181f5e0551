// Writing the activity log.
#include "datafile/activity_log.h"

#include <cstring>

#include "core/format.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

// A record's name field, its NUL included; the challenge's two are as long.
constexpr std::size_t k_name_field_size = sizeof PlayerRecord::name;
static_assert(sizeof ChallengeRecord::challengee_name == k_name_field_size);

std::string now_text() { return local_time_text(platform::os().wall_time(), "%Y-%m-%d %H:%M:%S", "(no time)"); }

} // namespace

std::string log_quoted(const std::string& text) {
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += {'\\', static_cast<char>(c)};
        else if (c < 0x20 || c == 0x7F)
            out += {'\\', 'x', k_hex[c >> 4], k_hex[c & 0xF]};
        else
            out += static_cast<char>(c);
    }
    out += '"';
    return out;
}

std::string activity_line(const DoorInfo* door, const std::string& event) {
    const DoorInfo none;
    const DoorInfo& who = door ? *door : none;
    std::string line = format("%s node %d user %d ", now_text().c_str(), who.node, who.user_number);
    return line + log_quoted(who.user_name) + ' ' + event + '\n';
}

void Store::log(const std::string& event) { held_lines_.push_back(activity_line(worker.door, event)); }

void Store::log_now(const std::string& event) { append_log(activity_line(worker.door, event)); }

void Store::append_log(const std::string& line) {
    const std::string path = file_path(k_activity_log_name);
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
    switch (game.result) {
    case 1: result = "black won, red has no move left"; break;
    case 2: result = "red won, black has no move left"; break;
    case 4: result = "red resigned, black won"; break;
    case 8: result = "black resigned, red won"; break;
    case 16: result = "drawn by agreement"; break;
    }
    log_game_event(store, game, format("game end: %s after %d moves", result, game.move_count));
}

void log_settings_changed(Store& store) {
    const HeaderRecord& h = store.header();
    store.log(format("settings changed: %d minutes a day, %d idle, %d games, kept %d days, port 0x%x irq %d",
                     h.daily_minutes, h.idle_minutes, h.max_games, h.keep_days, h.comm_base, h.comm_irq));
}

} // namespace quorvel::datafile
