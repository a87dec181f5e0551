// The player's options: colour or black and white, the blink delay, whether
// others may challenge him, the captured-pieces panels, the piece characters
// (piece_picker.h), the minutes left and the bulletin. Each change is made
// in caller_record and written at once.
#pragma once

namespace quorvel::settings {

void options_menu();

void set_blink_delay();
void set_colour_mode();
void set_challengeable();
void set_show_captured();
void show_time_left();

} // namespace quorvel::settings
