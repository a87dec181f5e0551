// Writing the activity log.
#include "datafile/activity_log.h"

#include <cstring>

#include "core/format.h"
#include "core/visit.h"
#include "datafile/error_log.h"
#include "datafile/store.h"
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
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += {'\\', static_cast<char>(c)};
        else if (c < 0x20 || c == 0x7F)
            out += format("\\x%02x", c);
        else
            out += static_cast<char>(c);
    }
    return out + '"';
}

void log_activity(const std::string& event) {
    const DoorInfo& door = visit.door;
    std::string line = format("%s node %d user %d ", now_text().c_str(), door.node, door.user_number);
    line += log_quoted(door.user_name) + ' ' + event + '\n';
    const std::string path = program_file_path(k_activity_log_name);
    if (!platform::append_file(path, line) && !visit.activity_log_refused &&
        platform::entry_kind(path) == platform::Entry::other) {
        visit.activity_log_refused = true; // said once, not at every event
        log_line(format("%s is a symbolic link or no regular file: not followed, nothing written to it", path.c_str()));
    }
}

void log_player_event(const std::string& what, int user_number, const char* name) {
    std::string text(name, strnlen(name, k_name_field_size));
    log_activity(format("%s user %d ", what.c_str(), user_number) + log_quoted(text));
}

void log_game_event(const GameRecord& game, const std::string& what) {
    log_activity(format("game %d (record %d): %s", game.game_number, game.record_number, what.c_str()));
}

void log_game_end(const GameRecord& game) {
    const char* result = "no result";
    switch (game.result) {
    case 1: result = "black won, red has no move left"; break;
    case 2: result = "red won, black has no move left"; break;
    case 4: result = "red resigned, black won"; break;
    case 8: result = "black resigned, red won"; break;
    case 16: result = "drawn by agreement"; break;
    }
    log_game_event(game, format("game end: %s after %d moves", result, game.move_count));
}

void log_settings_changed(const HeaderRecord& h) {
    log_activity(format("settings changed: %d minutes a day, %d idle, %d games, kept %d days, port 0x%x irq %d",
                        h.daily_minutes, h.idle_minutes, h.max_games, h.keep_days, h.comm_base, h.comm_irq));
}

void log_visit_start() {
    visit.visit_logged = true;
    log_activity(visit.door.remote ? "visit start" : "visit start (local)");
}

void log_visit_end(int exit_code) {
    if (!visit.visit_logged) return;
    visit.visit_logged = false;
    log_activity(format("visit end, exit code %d", exit_code));
}

} // namespace quorvel::datafile
