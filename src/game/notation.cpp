// Numeric notation: square numbers and the text of a move.
#include "game/notation.h"

#include <array>
#include <cstdlib>

#include "game/board.h"

namespace quorvel::checkers {

namespace {

// Squares 0 and 63, two opposite corners, are light, which leaves 0 free to mark the end of a
// move's landings.
constexpr bool is_dark(int square) { return (row_of(square) + column_of(square)) % 2 == 1; }

bool spans_two_rows(int from, int to) { return std::abs(row_of(from) - row_of(to)) == 2; }

} // namespace

// Looked up, as the tools ask it for every square of every move of the file.
constexpr auto k_square_numbers = [] {
    // Light squares keep the 0 they start with. Square 21 is row 2, column 5, and gets 2 * 4 + 5 /
    // 2 + 1 = 11.
    std::array<std::uint8_t, k_squares> numbers {};
    for (int square = 0; square < k_squares; ++square)
        if (is_dark(square)) numbers[static_cast<std::size_t>(square)] = static_cast<std::uint8_t>(row_of(square) * 4 + column_of(square) / 2 + 1);
    return numbers;
}();

int square_number(int square) { return on_board(square) ? k_square_numbers[static_cast<std::size_t>(square)] : 0; }

int board_square(int number) {
    if (number < 1 || number > 32) return -1;
    const int row = (number - 1) / 4;
    // Dark squares lie on the odd columns of even rows and on the even columns of odd rows: 11
    // gives row 2, column 5, square 21; 22 gives row 5, column 2, square 42.
    const int column = (number - 1) % 4 * 2 + (row % 2 == 0 ? 1 : 0);
    return row * 8 + column;
}

bool has_notation(const MoveEntry& entry) {
    if (square_number(entry.start_square) == 0 || entry.landing_squares[0] == 0) return false;
    for (std::uint8_t landing : entry.landing_squares) {
        if (landing == 0) break;
        if (square_number(landing) == 0) return false;
    }
    return true;
}

std::size_t write_move_notation(const MoveEntry& entry, char (&text)[k_longest_notation]) {
    if (!has_notation(entry)) return 0;
    // Settled over all steps before any text is written, because the first separator already
    // depends on it. From 22 to 15 is row 5 to row 3, so it is a capture even without the flag.
    bool capture = entry.capture_flag != 0;
    int from = entry.start_square;
    for (std::uint8_t landing : entry.landing_squares) {
        if (landing == 0) break;
        capture = capture || spans_two_rows(from, landing);
        from = landing;
    }
    std::size_t length = 0;
    auto append_number = [&](int number) { // 1 to 32
        if (number >= 10) text[length++] = static_cast<char>('0' + number / 10);
        text[length++] = static_cast<char>('0' + number % 10);
    };
    append_number(square_number(entry.start_square));
    for (std::uint8_t landing : entry.landing_squares) {
        if (landing == 0) break;
        text[length++] = capture ? 'x' : '-';
        append_number(square_number(landing));
    }
    // No terminating null is written; callers must go by the length.
    return length;
}

std::string move_notation(const MoveEntry& entry) {
    char text[k_longest_notation];
    return std::string(text, write_move_notation(entry, text));
}

bool parse_move(const std::string& text, MoveEntry& entry) {
    // Cleared first and filled while reading, so after a false return the entry may hold part of a
    // move.
    entry = MoveEntry {};
    std::size_t at = 0;
    int landings = 0;
    char separator = 0;
    for (int index = 0;; ++index) {
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // An empty number covers empty text, a leading or doubled separator and one at the end, as
        // in "11-".
        if (end == at || end - at > 2) return false;
        const int square = board_square(std::atoi(text.substr(at, end - at).c_str()));
        if (square < 0) return false;
        if (index == 0)
            entry.start_square = static_cast<std::uint8_t>(square);
        else if (landings < k_max_steps)
            entry.landing_squares[landings++] = static_cast<std::uint8_t>(square);
        else
            return false;
        if (end == text.size()) break;
        const char next = text[end];
        // The first separator binds the rest, so "22x15-8" is refused.
        if ((next != '-' && next != 'x') || (separator != 0 && next != separator)) return false;
        separator = next;
        at = end + 1;
    }
    // A lone square is no move, and a plain move has one landing: "11-15-18" fails where "22x15x8"
    // passes. Whether the rules allow the move is not judged here.
    if (landings == 0 || (separator == '-' && landings != 1)) return false;
    entry.capture_flag = separator == 'x' ? 1 : 0;
    return true;
}

} // namespace quorvel::checkers
