// The sysop's menu: the settings kept in the data file's header (the
// serial port, the daily and idle minutes, the games per player, the days
// completed games are kept) and deleting a player. Each setting is written
// to record 0 at once; an empty entry or Q leaves it as it was.
#pragma once

namespace quorvel::settings {

void sysop_menu();

void set_comm_port();
void set_daily_minutes();
void set_idle_minutes();
void set_max_games();
void set_keep_days();

} // namespace quorvel::settings
