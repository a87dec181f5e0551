// get_choice and the line editor. Only keys the field allows are taken and
// echoed; a field never holds more than its maximum nor any control byte.
#include "terminal/line_entry.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen.h"

namespace quorvel::terminal {

namespace {

// Turns keys from get_key into answers: a single key from a set, a line of text, or a number. The
// number path runs from read_number through edit_line, which works out the column, to edit_field,
// which does the editing; the finished text is converted on the way back. Each of them blocks in
// get_key, which may end the visit instead of returning.
constexpr int k_backspace = 8;
constexpr int k_delete = 127;
constexpr int k_ctrl_x = 24;

// Knows hexadecimal digits in lower case only, so edit_field folds A to F before asking.
bool takes_numeric_key(int key, int flags) {
    return (key >= '0' && key <= '9') || ((flags & k_field_hex) && key >= 'a' && key <= 'f');
}

} // namespace

bool is_erase_key(int key) { return key == k_backspace || key == k_delete; }

char get_choice(std::string_view allowed) {
    for (;;) {
        int key = get_key();
        // Only the key is folded, so letters in the allowed string must be upper case to match.
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        // The first match wins, so '*' catches what the entries before it did not: with "YN*Q", X
        // returns Q. A '*' at the very end stands for itself.
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            char accepted = 0;
            if (allowed[i] == '*' && i + 1 < allowed.size())
                accepted = allowed[i + 1];
            else if (static_cast<unsigned char>(allowed[i]) == key)
                accepted = allowed[i];
            if (accepted) {
                // Enter is taken but not echoed: a line feed on row 24 would
                // scroll the caller's screen.
                if (static_cast<unsigned char>(accepted) >= 32) put_char(accepted);
                return accepted;
            }
        }
    }
}

void edit_field(std::string& buffer, int maximum, int flags, int row, int column) {
    // Clamping before the cast keeps a negative maximum from becoming a huge unsigned limit.
    const std::size_t limit = static_cast<std::size_t>(std::clamp(maximum, 0, k_field_limit));
    const bool numeric = flags & k_field_numeric;
    // Ctrl-X breaks out of the inner loop to here, which empties the buffer and draws the field
    // anew.
    for (;;) {
        buffer.clear();
        goto_xy(row, column);
        put_text(" " + std::string(limit, '_') + " ");
        goto_xy(row, column + 1);
        for (;;) {
            int key = get_key();
            if (key == k_ctrl_x) break;
            if (key == '\r' || key == '\n') return;
            if (is_erase_key(key)) {
                if (!buffer.empty()) {
                    // Steps back, restores the underscore and steps back again, leaving the cursor
                    // on the freed cell.
                    put_text("\b_\b");
                    buffer.pop_back();
                }
                continue;
            }
            if (numeric) {
                if (key >= 'A' && key <= 'F') key += 'a' - 'A';
                if (key == 'Q' || key == 'q') {
                    buffer.clear();
                    return;
                }
                if (key == '?' && (flags & k_field_query)) {
                    buffer = "?";
                    return;
                }
                if (!takes_numeric_key(key, flags) || buffer.size() >= limit) continue;
                // Looks at the first position only: without the flag, the keys 0, 5, 0 give 50.
                if (key == '0' && buffer.empty() && !(flags & k_field_leading_zero)) continue;
            } else if (key < 32 || key > 126 || buffer.size() >= limit) {
                continue;
            }
            buffer += static_cast<char>(key);
            put_char(static_cast<char>(key));
        }
    }
}

void edit_line(std::string& buffer, int maximum, int flags) {
    // This is the column of the blank before the field; the first typed character lands one to its
    // right.
    edit_field(buffer, maximum, flags, k_menu_prompt_row, (k_menu_box_width - maximum) / 2 + menu_box_left - 1);
}

long read_number(int maximum, int flags) {
    std::string entry;
    edit_line(entry, maximum, flags);
    if (entry.empty()) return -1;
    // With k_field_numeric set and k_field_query not, the text holds only digits of the chosen
    // base. In hexadecimal, 7f gives 127.
    return std::strtol(entry.c_str(), nullptr, (flags & k_field_hex) ? 16 : 10);
}

} // namespace quorvel::terminal
