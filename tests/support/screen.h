// A terminal screen for tests: the bytes a side received, rendered by
// libvterm into a grid of cells with their colours and attributes, so that
// a test can say what a caller would see.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace quorvel::testing {

// ANSI colour numbers as the screen reports them.
enum class Colour { black = 0, red, green, yellow, blue, magenta, cyan, white, default_colour = -1 };

struct Cell {
    std::string text; // one character, UTF-8
    Colour foreground = Colour::default_colour;
    Colour background = Colour::default_colour;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

class Screen {
public:
    explicit Screen(int rows = 24, int columns = 80);
    ~Screen();
    Screen(Screen&& other) noexcept;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Feeds bytes as the program sent them (code page 437), or as a UTF-8
    // terminal reads them.
    void feed(std::string_view bytes);
    void feed_utf8(std::string_view bytes);

    // Rows and columns count from 1, as on the program's screens.
    std::string text(int row, int column, int length) const;
    std::string row(int row) const; // trailing blanks cut
    Cell cell(int row, int column) const;
    // The first row holding the text, or 0.
    int find_row(std::string_view text) const;
    // The whole screen, one line per row, for failure messages.
    std::string dump() const;
    int cursor_row() const;
    int cursor_column() const;

private:
    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

} // namespace quorvel::testing
