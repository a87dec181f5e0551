// Output to the caller's line and the local console: bytes, text with
// markup, the attribute state with its suppression of repeats and of colour
// in black-and-white mode, and cursor and screen control.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::terminal {

// Attribute flags of AttributeState.
constexpr unsigned k_attr_blink = 0x001;
constexpr unsigned k_attr_bold = 0x002;
constexpr unsigned k_attr_foreground = 0x1FC; // red 0x004 up to white 0x100
constexpr unsigned k_attr_bg_white = 0x200;

void put_char(char byte);
void local_put_char(char byte);
void local_put_text(std::string_view text);
void put_raw(std::string_view text);
void put_text(std::string_view text);

// A string holding just the markup code, or "" for a byte that is none.
std::string markup_string(char code);
void set_attribute(char code);
void reset_attributes();
void blink_off();
void save_attributes();
void restore_attributes();
void set_text_colour();
void set_side_colour(unsigned value);

void goto_xy(int row, int column);
void clear_screen();
void clear_line(int row);
void clear_prompt_rows();
int visible_length(std::string_view text);

} // namespace quorvel::terminal
