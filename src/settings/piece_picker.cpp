// The piece picker. Eight items (the four piece characters, then black's and
// red's left and right identifiers) are walked with N and P; S opens the
// choice of a character from the set under the sample, where N and P move
// the set cursor, S takes the character and Q keeps the old one.
#include "settings/piece_picker.h"

#include <cctype>
#include <string>

#include "checkers/board_display.h"
#include "core/format.h"
#include "game/board.h"
#include "game/rules.h"
#include "session/visit.h"
#include "terminal/keys.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/status_line.h"

namespace quorvel::settings {

using namespace terminal;

constexpr char k_charset_bytes[] = "\\{[(<\xF3\xAE \xAF\xF2>)}]/:?\x1E\x1F*-_|^.BKLNOPQRXbklnopqrx"
                                   "\xE0\xE2\xE3\xE8\xE9\xEA\xEC\xEF\xF0\xF8\xF4\xF5\xF6\xF9\xFB";
const std::string_view piece_charset(k_charset_bytes, sizeof k_charset_bytes - 1);

namespace {

constexpr int k_items = 8;
constexpr int k_set_size = 58;
static_assert(sizeof k_charset_bytes - 1 == k_set_size);

constexpr int k_width = k_set_size + 4;
constexpr int k_sample_row = 8;
constexpr int k_set_row = 10;
constexpr int k_set_cursor_row = 11;
constexpr int k_set_column = 11;       // where the box puts set index 0
constexpr int k_item_row = 14;
constexpr int k_item_cursor_row = 15;
constexpr int k_item_column = 36;      // where the item line puts item 0
constexpr int k_label_row = 19;

// Items 0 to 3 are piece_chars, 4 to 7 team_identifiers.
char& item_char(int item) {
    PlayerRecord& caller = visit.caller_record;
    return item < 4 ? caller.piece_chars[item] : caller.team_identifiers[item - 4];
}

// The set index of the item's character; 0 for one the set lacks.
int charset_index(char c) {
    std::size_t index = piece_charset.find(c);
    return index == std::string_view::npos ? 0 : static_cast<int>(index);
}

void draw_sample() {
    using checkers::square_text;
    std::uint8_t* view = visit.view;
    view[0] = checkers::k_black_king;
    view[1] = checkers::k_black_man;
    view[2] = checkers::k_red_king;
    view[3] = checkers::k_red_man;
    // The black pieces in red and the red pieces in cyan, the reverse of
    // the board's side colours.
    std::string text = markup_string(MK_RED) + square_text(0) + square_text(1) + markup_string(MK_CYAN) +
                       square_text(2) + square_text(3);
    set_attribute(MK_BLUE);
    box_line(k_sample_row, k_width, text, true);
}

void draw_item_line() {
    const PlayerRecord& caller = visit.caller_record;
    set_text_colour();
    put_centred(k_item_row, format("-> %.4s%.4s <-", caller.piece_chars, caller.team_identifiers));
}

void draw_item_cursor(int item) {
    std::string line(k_items, ' ');
    line[static_cast<std::size_t>(item)] = '^';
    set_text_colour();
    put_centred(k_item_cursor_row, line);
}

void show_label(int item) {
    static const char* const piece_words[] = {"black king", "black checker", "red king", "red checker"};
    if (item < 4) {
        put_centred(k_label_row, format("    Select the character to use for the %s    ", piece_words[item]));
    } else {
        const char* side = item < 6 ? "black" : "red";
        const char* hand = item % 2 == 0 ? "left" : "right";
        put_centred(k_label_row, format("    Select the %s identifier for the %s team    ", hand, side));
    }
}

void put_set_cursor(int index, const char* text) {
    goto_xy(k_set_cursor_row, k_set_column + index);
    put_text(text);
}

} // namespace

void select_pieces() {
    clear_screen();
    show_time_line();
    show_caller_name();
    checkers::set_start_position(visit.view);
    box_top(k_sample_row - 1, k_width);
    draw_sample();
    box_divider(k_sample_row + 1, k_width);
    box_line(k_set_row, k_width, piece_charset, true);
    box_line(k_set_cursor_row, k_width, "", false);
    box_bottom(k_set_cursor_row + 1, k_width);
    draw_item_line();
    put_centred(k_item_cursor_row, "^       ");
    put_centred(17, "(N)ext piece   (P)rev piece   (S)elect piece   (Q)uit");
    set_text_colour();

    int item = 0;
    show_label(item);
    bool choosing = false;
    int index = 0;
    int marked = 0;
    for (;;) {
        if (!choosing) goto_xy(k_item_cursor_row, k_item_column + item);
        int key = std::toupper(get_key());
        if (!choosing) {
            if (key == 'Q') break;
            if (key == 'N' || key == 'P') {
                item = (item + (key == 'N' ? 1 : k_items - 1)) % k_items;
                draw_item_cursor(item);
                show_label(item);
            } else if (key == 'S') {
                index = charset_index(item_char(item));
                put_set_cursor(index, "^\b");
                marked = index;
                choosing = true;
            }
        } else if (key == 'N' || key == 'P') {
            index = (index + (key == 'N' ? 1 : k_set_size - 1)) % k_set_size;
            put_set_cursor(marked, " ");
            put_set_cursor(index, "^\b");
            marked = index;
        } else if (key == 'S' || key == 'Q') {
            put_set_cursor(index, " ");
            choosing = false;
            if (key == 'S') {
                item_char(item) = piece_charset[static_cast<std::size_t>(index)];
                draw_sample();
                draw_item_line();
            } else {
                draw_item_cursor(item);
            }
        }
    }
    visit.caller_record.piece_chars[4] = '\0';
    visit.caller_record.team_identifiers[4] = '\0';
}

} // namespace quorvel::settings
