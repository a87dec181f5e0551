// The pieces every screen is built from: boxes of line-drawing characters,
// the menu box with its prompt line, the message list, one-key answers, the
// line editor and the player search.
#pragma once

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

} // namespace quorvel::terminal
