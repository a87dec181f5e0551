// The activity log, quorvel.log beside the data file: one line per event,
// with the time, the node, the caller's user number and name. Lines are
// appended in one write each to a file opened for appending, so that the
// lines of nodes writing at once never mix; a log that cannot be written is
// passed over and never stops a visit. The lines of what a store's action
// changes are held with the action (Store::log) and appended once it
// stands, so that the log tells only what the file holds.
#pragma once

#include <string>
#include <string_view>

#include "core/records.h"
#include "datafile/store.h"

namespace quorvel::datafile {

constexpr const char* k_activity_log_name = "quorvel.log";

// "<time> node <n> user <number> "<name>" <event>" and the line end; node,
// number and name are the door's, or 0 and "" without one.
std::string activity_line(const DoorInfo* door, const std::string& event);

// "<what> user <number> "<name>"": an event that names another player.
void log_player_event(Store& store, const std::string& what, int user_number, const char* name);
// "game <number> (record <n>): <what>".
void log_game_event(Store& store, const GameRecord& game, const std::string& what);
// The end of a game with its result.
void log_game_end(Store& store, const GameRecord& game);
// The sysop's settings as they now stand.
void log_settings_changed(Store& store);

// A name or text as the log shows it: in double quotes, with \" \\ and
// \xNN for control bytes, so that a line stays one line.
std::string log_quoted(const std::string& text);
void append_log_quoted(std::string& out, std::string_view text);

} // namespace quorvel::datafile
