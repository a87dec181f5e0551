// A small reader of the FEN tag's value: "B" or "W", then two sections,
// one for each colour, of comma-separated squares or ranges ("1-12").
#include "engine/fen.h"

#include <cctype>

#include "core/format.h"

namespace quorvel::engine {

namespace {

constexpr int k_max_pieces = 12; // of one side

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A square number 1..32 at `at`; -1 when there is none.
int read_number(const std::string& text, std::size_t& at) {
    // At most three digits are read, so number stays below 1000 and can't overflow. A fourth digit
    // is left at `at`, where read_section finds neither a dash nor a comma and refuses the text.
    int number = 0, digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
        number = number * 10 + (text[at++] - '0');
        ++digits;
    }
    return digits == 0 ? -1 : number;
}

// One colour's section after its letter: "K14,30" or "1-12".
bool read_section(const std::string& text, Mask& pieces, Mask& kings, Mask taken, std::string& error) {
    // An empty section never enters the loop and is accepted, so a colour may have no pieces at
    // all. Spaces within the list are refused, since parse_fen trims only its ends.
    std::size_t at = 0;
    while (at < text.size()) {
        // The K covers the whole item, so "K1-3" puts a king on each of the three squares.
        const bool king = text[at] == 'K';
        if (king) ++at;
        const int first = read_number(text, at);
        // A lone square is treated as a range of one: "14" runs the loop below once, from 14 to
        // 14.
        int last = first;
        if (first >= 0 && at < text.size() && text[at] == '-') {
            ++at;
            last = read_number(text, at);
        }
        if (first < 0 || last < 0 || (at < text.size() && text[at] != ',')) {
            error = format("\"%s\" is not a list of squares", text.c_str());
            return false;
        }
        for (int number = first; number <= last; ++number) {
            if (number < 1 || number > k_dark_squares) {
                error = format("there is no square %d", number);
                return false;
            }
            // `pieces` catches a square repeated within this section and `taken` one already given
            // to the other colour. Squares are numbered from 1 and bits from 0, so square 14 is
            // bit 13.
            const Mask b = bit(number - 1);
            if ((pieces | taken) & b) {
                error = format("square %d is given twice", number);
                return false;
            }
            pieces |= b;
            if (king) kings |= b;
        }
        // A backward range such as "12-9" skips the loop without setting a bit, so it has to be
        // refused here.
        if (first > last) {
            error = format("the range %d-%d is empty", first, last);
            return false;
        }
        if (at < text.size()) ++at; // the comma
        // A comma that ends the text would otherwise just end the loop and pass as a complete
        // list.
        if (at == text.size() && text.back() == ',') {
            error = "a square is missing after the last comma";
            return false;
        }
    }
    return true;
}

} // namespace

bool parse_fen(const std::string& line, Position& position, std::string& error) {
    std::string text = trimmed(line);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = trimmed(text.substr(1, text.size() - 2));
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty()) {
        error = "no position";
        return false;
    }
    if (text.size() < 2 || (text[0] != 'B' && text[0] != 'W') || text[1] != ':') {
        error = "a position starts with the side to move, B or W, and a colon";
        return false;
    }
    // Everything is gathered in a local position, so the caller's one keeps its value when any
    // check fails.
    Position p;
    p.to_move = text[0] == 'B' ? Side::black : Side::red;
    bool seen_black = false, seen_white = false;
    std::size_t at = 2;
    for (int section = 0; section < 2; ++section) {
        const std::size_t end = std::min(text.find(':', at), text.size());
        const std::string part = trimmed(text.substr(at, end - at));
        const bool black = !part.empty() && part[0] == 'B';
        if (part.empty() || (part[0] != 'B' && part[0] != 'W') || (black ? seen_black : seen_white)) {
            error = "the pieces come as two lists, one after W and one after B";
            return false;
        }
        (black ? seen_black : seen_white) = true;
        // p.occupied() is taken before the call, so it holds what the earlier section placed and
        // nothing of this one.
        if (!read_section(part.substr(1), black ? p.black : p.red, p.kings, p.occupied(), error)) return false;
        at = end + 1;
        // The first section must end at a colon and the second at the end of the text. This
        // refuses both a single list and a third one, and it keeps `at` within the text for the
        // next substr.
        if ((section == 0) != (end < text.size())) {
            error = "the pieces come as two lists, one after W and one after B";
            return false;
        }
    }
    if (count(p.black) > k_max_pieces || count(p.red) > k_max_pieces) {
        error = "a side has more than 12 pieces";
        return false;
    }
    const Mask crowned_men = ((p.black & k_black_crown_row) | (p.red & k_red_crown_row)) & ~p.kings;
    if (crowned_men != 0) {
        error = format("the man on square %d stands on its crowning row: it would be a king",
                       lowest_square(crowned_men) + 1);
        return false;
    }
    // The hash is made once all the masks and the side to move are final.
    rehash(p);
    position = p;
    return true;
}

} // namespace quorvel::engine
