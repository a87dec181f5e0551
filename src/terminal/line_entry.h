// Answers from the keyboard: one key from an allowed set, and the line
// editor for names and numbers.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::terminal {

// Waits for a key the allowed string accepts (lower case counts as upper);
// '*' accepts any key as the character after it. Echoes and returns it.
char get_choice(std::string_view allowed);

// Backspace, or byte 127: Delete, and what the Backspace key of most Linux
// terminals sends. Every line editor erases the last character with it.
bool is_erase_key(int key);

// edit_field flags
constexpr int k_field_text = 0x01;         // no effect of its own
constexpr int k_field_numeric = 0x02;
constexpr int k_field_leading_zero = 0x04; // numeric: a first '0' is taken
constexpr int k_field_query = 0x08;        // numeric: '?' is an answer of its own
constexpr int k_field_hex = 0x10;          // numeric: 'a' to 'f' are digits
constexpr int k_field_limit = 37;

// Edits a line of at most `maximum` characters at (row, column) into
// `buffer`: Backspace, Ctrl-X to start again, Enter to end. An empty buffer
// means no answer (Q in a numeric field ends with an empty buffer).
void edit_field(std::string& buffer, int maximum, int flags, int row, int column);
// edit_field centred in the menu box's bottom border.
void edit_line(std::string& buffer, int maximum, int flags);

// A number typed with edit_line (hexadecimal with k_field_hex), or -1 when
// the entry was left empty or ended with Q.
long read_number(int maximum, int flags);

} // namespace quorvel::terminal
