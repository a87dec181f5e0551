// Boxes, the menu box, the message list and the waits for the space bar.
// Every centring counts visible columns: markup takes none.
#include "terminal/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/format.h"
#include "terminal/line_entry.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/terminal.h"
#include "terminal/text_helpers.h"

namespace quorvel::terminal {

namespace {

constexpr int k_screen_width = 80;
constexpr int k_box_width_limit = 127;
constexpr int k_menu_text_column = 23;

int box_left(int width) { return (k_screen_width - width) / 2; }

// The lower bound of 2 leaves room for both corners; below it, width - 2 in box_edge would turn
// negative and become a huge string length.
int bounded_width(int width) { return std::clamp(width, 2, k_box_width_limit); }

void box_edge(int row, int width, char left, char right) {
    width = bounded_width(width);
    set_attribute(MK_BLUE);
    goto_xy(row, box_left(width));
    put_text(left + std::string(static_cast<std::size_t>(width - 2), BoxChars::horizontal) + right);
}

} // namespace

void box_top(int row, int width) { box_edge(row, width, BoxChars::top_left, BoxChars::top_right); }

void box_bottom(int row, int width) { box_edge(row, width, BoxChars::bottom_left, BoxChars::bottom_right); }

void box_divider(int row, int width) { box_edge(row, width, BoxChars::left_tee, BoxChars::right_tee); }

void box_line(int row, int width, std::string_view text, bool centred) {
    width = bounded_width(width);
    set_attribute(MK_BLUE);
    const int left = box_left(width);
    const int n = visible_length(text);
    const std::string shown(text);
    // A text made only of markup also counts as empty here, so its codes are not sent.
    if (n == 0) {
        goto_xy(row, left);
        put_text(std::string(1, BoxChars::vertical));
        goto_xy(row, left + width - 1);
        put_text(std::string(1, BoxChars::vertical));
        return;
    }
    goto_xy(row, left);
    if (centred) {
        // The left side gets the smaller half: 21 columns of text in a box 74 wide leave a gap of
        // 51, split into 25 and 26. The floor of 0 matters because a negative width would still
        // pad.
        int gap = std::max(width - 2 - n, 0);
        put_text(format("%c%c%*s%s%*s%c%c", BoxChars::vertical, MK_GREEN, gap / 2, "", shown.c_str(), gap - gap / 2, "",
                        MK_BLUE, BoxChars::vertical));
    } else {
        put_text(format("%c%c%-*s%c%c", BoxChars::vertical, MK_GREEN, width - 2, shown.c_str(), MK_BLUE,
                        BoxChars::vertical));
    }
}

void put_centred(int row, std::string_view text) {
    goto_xy(row, (k_screen_width - visible_length(text)) / 2);
    put_text(text);
}

char box_prompt(int row, std::string_view text, std::string_view allowed) {
    // The 4 extra columns are one blank before the text and three after it: 20 columns of text
    // start the prompt at column 28. The two backspaces then leave the cursor one blank after the
    // text, where get_choice echoes the key.
    goto_xy(row, (k_screen_width - (visible_length(text) + 4)) / 2);
    put_text(format(" %s   \b\b", std::string(text).c_str()));
    return get_choice(allowed);
}

char wait_space_at(int row) {
    set_text_colour();
    put_centred(row, " Spacebar to continue ");
    put_text("  \b\b");
    return get_choice(" Q");
}

char wait_space() {
    show_prompt(k_continue);
    return get_choice(" Q");
}

void draw_menu_frame(std::string_view prompt) {
    ScreenState& screen = state().screen;
    if (!screen.menu_frame_drawn) {
        box_top(k_menu_box_top, k_menu_box_width);
        // Only the side lines of rows 6 to 15 are drawn, so the inside keeps what it shows. The
        // bottom border comes from show_prompt, which runs on each call.
        for (int row = k_menu_box_top + 1; row < k_menu_prompt_row; ++row) box_line(row, k_menu_box_width, "", false);
        screen.menu_frame_drawn = true;
    }
    show_prompt(prompt);
}

void show_prompt(std::string_view text) {
    // At 34 characters d is 0 and the border's remainder starts at 38, exactly its end. A longer
    // text would push both substr positions out of range.
    text = text.substr(0, k_prompt_limit);
    goto_xy(k_menu_prompt_row, menu_box_left);
    set_attribute(MK_BLUE);
    const std::string border = BoxChars::bottom_left + std::string(k_menu_box_width - 2, BoxChars::horizontal) +
                               BoxChars::bottom_right;
    if (text.empty()) {
        put_text(border);
        return;
    }
    const int length = static_cast<int>(text.size());
    // d is the length of border left of the prompt. "Your Selection ?" has 16 characters, so d is
    // 9, the right-hand piece starts at 29 and is 9 long too, and the row stays 38 wide. The
    // cursor goes to column 48, one blank after the text.
    const int d = (k_menu_box_width - length) / 2 - 2;
    std::string line = border.substr(0, static_cast<std::size_t>(d));
    line += ' ';
    line += MK_GREEN;
    line += text;
    line += MK_BLUE;
    line += "   ";
    line += border.substr(static_cast<std::size_t>(d + length + 4));
    put_text(line);
    set_attribute(MK_GREEN);
    goto_xy(k_menu_prompt_row, menu_box_left + d + length + 2);
}

void show_box_items(const char* const* items, int count) {
    count = std::clamp(count, 0, k_box_rows);
    const std::string green = markup_string(MK_GREEN);
    for (int i = 0; i < k_box_rows; ++i) {
        const char* text = i < count ? items[i] : "";
        int length = static_cast<int>(std::strlen(text));
        std::int16_t& remembered = state().screen.box_line_lengths[i];
        // A row that was empty and stays empty sends nothing.
        if (length == 0 && remembered == 0) continue;
        goto_xy(k_menu_box_top + 1 + i, k_menu_text_column);
        // Padding to the longer of the old and new lengths wipes the old text: 12 characters over
        // a remembered 20 are followed by 8 blanks.
        put_text(format("%s%-*s", green.c_str(), std::max<int>(length, remembered), text));
        remembered = static_cast<std::int16_t>(length);
    }
}

void show_caller_name() {
    ScreenState& screen = state().screen;
    if (screen.caller_name_drawn) return;
    // The board's name, as it wrote it: cut to the screen's width and shown
    // byte for byte, from column 1 at the least.
    const char* user_name = state().lent.door->user_name;
    const std::string name = printable({user_name, strnlen(user_name, k_screen_width)});
    goto_xy(2, std::max(1, (k_screen_width - static_cast<int>(name.size())) / 2));
    set_attribute(MK_MAGENTA);
    put_text(name);
    screen.caller_name_drawn = true;
}

void clear_text_lines() {
    MessageList& list = state().messages;
    for (auto& line : list.lines) line[0] = '\0';
    list.count = 0;
}

void add_text_line(std::string_view text, bool centred) {
    MessageList& list = state().messages;
    if (list.count >= k_box_rows) return;
    std::string line;
    if (centred) {
        // 36 is the box's inside width; the 1 taken off is the blank column between the side line
        // and column 23, where items start. A text of 5 columns gets 14 blanks.
        int blanks = (36 - visible_length(text)) / 2 - 1;
        if (blanks > 0) line.assign(static_cast<std::size_t>(blanks), ' ');
    }
    line += text;
    // The cut counts the leading blanks and any markup bytes. It must come before the copy, which
    // writes the terminating zero as well.
    line.resize(std::min<std::size_t>(line.size(), k_message_width));
    std::memcpy(list.lines[list.count], line.c_str(), line.size() + 1);
    ++list.count;
}

void show_text_lines(bool clear_first) {
    if (clear_first) clear_screen();
    show_time_line();
    draw_menu_frame("");
    show_caller_name();
    const MessageList& list = state().messages;
    const char* items[k_box_rows];
    for (int i = 0; i < k_box_rows; ++i) items[i] = list.lines[i];
    show_box_items(items, list.count);
    // The items point into the list's own lines, so the list may be emptied only after they have
    // been shown.
    clear_text_lines();
}

void show_message(std::initializer_list<std::string> lines) {
    // Lines join what the list already holds. An empty one is added uncentred, since centring
    // would store 17 blanks instead of an empty text.
    for (const std::string& line : lines) add_text_line(line, !line.empty());
    show_text_lines(false);
}

void start_table_page(int width, std::string_view heading) {
    clear_screen();
    show_time_line();
    show_caller_name();
    box_top(4, width);
    goto_xy(5, (80 - width) / 2);
    // Nothing here draws side lines on row 5, so the heading must bring its own.
    put_text(heading);
    box_divider(6, width);
}

bool page_break(int row, int width) {
    box_bottom(row, width);
    set_text_colour();
    return box_prompt(row, k_continue_or_quit, " Q") != 'Q';
}

void last_page_end(int row, int width) {
    box_bottom(row, width);
    set_text_colour();
    // Keys typed ahead are dropped so that they cannot dismiss the last page unread; page_break
    // leaves them waiting. Both accepted keys end the page alike.
    flush_input();
    box_prompt(row, k_continue, " Q");
}

} // namespace quorvel::terminal
