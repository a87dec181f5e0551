// The libvterm screen model.
#include "support/screen.h"

#include <vterm.h>

#include "platform/cp437.h"

namespace quorvel::testing {

namespace {

// Feeds a program's output to a libvterm terminal and lets tests ask what is on its screen. feed
// turns code page 437 bytes into UTF-8 first, while feed_utf8 passes its bytes straight on; both
// change the one terminal behind vt_. The text queries all rest on cell, which translates
// libvterm's colours and characters. Rows and columns count from 1 here and from 0 in libvterm.
Colour colour_of(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return Colour::default_colour;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 8) return static_cast<Colour>(colour.indexed.idx);
    // The bright colours 8 to 15 fold onto their base colours, so 12 becomes 4. Higher indexes and
    // RGB values fall through to the default colour.
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) return static_cast<Colour>(colour.indexed.idx - 8);
    return Colour::default_colour;
}

// Writes one code point in one to four bytes, the lead byte telling how many follow: U+2588
// becomes E2 96 88.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

Screen::Screen(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    // Needed for both ways in, as feed also hands over UTF-8.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm wants the screen layer reset before its first use.
    vterm_screen_reset(screen_, 1);
}

// Takes over the terminal and empties the other object, so that it is freed once. screen_ belongs
// to vt_ and goes with it. The object moved from can only be destroyed.
Screen::Screen(Screen&& other) noexcept
    : rows_(other.rows_), columns_(other.columns_), vt_(other.vt_), screen_(other.screen_) {
    other.vt_ = nullptr;
    other.screen_ = nullptr;
}

Screen::~Screen() {
    if (vt_) vterm_free(vt_);
}

void Screen::feed(std::string_view bytes) {
    std::string utf8;
    for (char byte : bytes) platform::append_cp437_as_utf8(utf8, static_cast<unsigned char>(byte));
    vterm_input_write(vt_, utf8.data(), utf8.size());
}

void Screen::feed_utf8(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

Cell Screen::cell(int row, int column) const {
    VTermScreenCell raw {};
    Cell out;
    // A place off the screen gives a default cell instead of an error.
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return out;
    vterm_screen_get_cell(screen_, VTermPos {row - 1, column - 1}, &raw);
    // A cell never written to holds no character; a space in its place keeps the columns of text
    // aligned.
    if (raw.chars[0] == 0)
        out.text.push_back(' ');
    else
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i]; ++i) append_utf8(out.text, raw.chars[i]);
    out.foreground = colour_of(raw.fg, true);
    out.background = colour_of(raw.bg, false);
    out.bold = raw.attrs.bold;
    out.blink = raw.attrs.blink;
    out.reverse = raw.attrs.reverse;
    return out;
}

// length counts cells, not bytes, and the right edge cuts it off: on 80 columns, 10 cells from
// column 78 give three.
std::string Screen::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns_; ++c) out += cell(row, c).text;
    return out;
}

std::string Screen::row(int row) const {
    // Trailing spaces go, so a blank row is an empty string and a search for text that ends in
    // spaces can miss.
    std::string out = text(row, 1, columns_);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Returns the topmost match, or 0 for none, which is free because rows start at 1. Text that wraps
// onto a second row is not found.
int Screen::find_row(std::string_view wanted) const {
    for (int r = 1; r <= rows_; ++r)
        if (row(r).find(wanted) != std::string::npos) return r;
    return 0;
}

std::string Screen::dump() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
    return out;
}

// Asks the terminal state, not the cells, and adds 1 to match the numbering of cell.
int Screen::cursor_row() const {
    VTermPos pos {};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int Screen::cursor_column() const {
    VTermPos pos {};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

} // namespace quorvel::testing
