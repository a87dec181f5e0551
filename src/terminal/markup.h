// Markup codes: single bytes inside display strings that put_text turns into
// ANSI attribute sequences. Byte 23 is ordinary text.
#pragma once

namespace quorvel {

constexpr char MK_BG_BLACK = 14;
constexpr char MK_BG_WHITE = 15;
constexpr char MK_RED = 16;
constexpr char MK_GREEN = 17;
constexpr char MK_YELLOW = 18;
constexpr char MK_BLUE = 19;
constexpr char MK_MAGENTA = 20;
constexpr char MK_CYAN = 21;
constexpr char MK_WHITE = 22;
constexpr char MK_BOLD = 24;
constexpr char MK_RESET = 25;
constexpr char MK_BLINK = 26;

// A byte that put_text takes as markup rather than text.
constexpr bool is_markup(unsigned char byte) { return byte >= 14 && byte <= 26 && byte != 23; }

} // namespace quorvel
