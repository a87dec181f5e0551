// The pieces every screen is built from: boxes of line-drawing characters
// centred on the 80-column screen, the menu box with its prompt line, the
// message list shown in it, the caller's name on row 2 and the "Spacebar to
// continue" waits. One-key answers and the line editor are in line_entry.h.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvel::terminal {

// Line-drawing bytes of code page 437.
struct BoxChars {
    static constexpr char top_left = '\xDA';
    static constexpr char top_right = '\xBF';
    static constexpr char bottom_left = '\xC0';
    static constexpr char bottom_right = '\xD9';
    static constexpr char horizontal = '\xC4';
    static constexpr char vertical = '\xB3';
    static constexpr char left_tee = '\xC3';
    static constexpr char right_tee = '\xB4';
    static constexpr char top_tee = '\xC2';
    static constexpr char bottom_tee = '\xC1';
    static constexpr char cross = '\xC5';
};

// The menu box: rows 5 to 16, columns 21 to 58, text from column 23.
constexpr int menu_box_left = 21;
constexpr int k_menu_box_width = 38;
constexpr int k_menu_box_top = 5;
constexpr int k_menu_prompt_row = 16;
constexpr int k_prompt_limit = 34;

// The standard prompts of the lists.
constexpr const char* k_continue_or_quit = "Spacebar to continue   Q to quit";
constexpr const char* k_continue = "Spacebar to continue";
constexpr const char* k_continue_delete_quit = "Spacebar to continue   (D)elete   (Q)uit";

// Boxes of `width` columns, starting at column (80 - width) / 2.
void box_top(int row, int width);
void box_bottom(int row, int width);
void box_divider(int row, int width);
// Empty text: the two side lines only, the inside untouched.
void box_line(int row, int width, std::string_view text, bool centred);

void put_centred(int row, std::string_view text);
// The text centred on the row with the cursor after it; the key chosen.
char box_prompt(int row, std::string_view text, std::string_view allowed);
// " Spacebar to continue " centred on the row; ' ' or 'Q'.
char wait_space_at(int row);
// "Spacebar to continue" in the menu box's prompt line; ' ' or 'Q'.
char wait_space();

// A new page of a table `width` wide on a cleared screen: row 1, the
// caller's name, the top border on row 4, the heading on row 5 and the
// divider on row 6.
void start_table_page(int width, std::string_view heading);

// The bottoms of the pages of a table (or a text) `width` wide: its
// border with "Spacebar to continue   Q to quit" set into it, false when
// the caller quit; and the last page's border with "Spacebar to continue".
bool page_break(int row, int width);
void last_page_end(int row, int width);

// The menu box's frame once per screen, then the prompt.
void draw_menu_frame(std::string_view prompt);
// The bottom border of the menu box with the text set into it, the cursor
// one blank after the text; an empty text gives the plain border.
void show_prompt(std::string_view text);
// Up to ten texts in the box's rows, blanking what longer texts left there.
void show_box_items(const char* const* items, int count);
void show_caller_name();

// The message list: up to ten lines of 38 characters for the menu box.
void clear_text_lines();
void add_text_line(std::string_view text, bool centred);
// Shows the lines in the menu box (after clearing the screen when asked)
// and empties the list.
void show_text_lines(bool clear_first);
// A message box over the current screen: every non-empty line centred, an
// empty one left as an empty plain line.
void show_message(std::initializer_list<std::string> lines);

} // namespace quorvel::terminal
