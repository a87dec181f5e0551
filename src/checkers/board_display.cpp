// Drawing the view: the whole game screen, single cells and their flashing,
// and the captured-pieces panels.
#include "checkers/board_display.h"

#include <vector>

#include "checkers/game_end.h"
#include "checkers/view.h"
#include "datafile/player_lookup.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "platform/platform.h"
#include "session/visit.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/pause.h"
#include "terminal/screen.h"
#include "terminal/status_line.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

namespace {

bool black_and_white() { return (visit.caller_record.option_bits & k_black_and_white) != 0; }

// The viewer's identifiers for a colour: black's are bytes 0 and 1, red's 2
// and 3.
char left_identifier(std::uint8_t colour) { return visit.caller_record.team_identifiers[colour == COLOUR_BLACK ? 0 : 2]; }
char right_identifier(std::uint8_t colour) { return visit.caller_record.team_identifiers[colour == COLOUR_BLACK ? 1 : 3]; }

// The viewer's character for a piece: black king, black man, red king, red
// man.
char piece_char(std::uint8_t piece) {
    int index = (piece & k_colour_bits) == COLOUR_BLACK ? 0 : 2;
    if ((piece & k_kind_bits) == KIND_MAN) ++index;
    return visit.caller_record.piece_chars[index];
}

constexpr int k_checkers_per_side = 12;
constexpr int k_panel_column = 68;
constexpr int k_panel_width = 11;
constexpr int k_panel_rows = 5;
constexpr int k_symbols_per_row = 3;

void draw_panel(std::uint8_t colour, int first_row) {
    bool normal_intensity = black_and_white() && colour == COLOUR_BLACK;
    if (normal_intensity) set_attribute(MK_RESET);
    // Checkers off the board; a crowned man has had a second one put under it.
    int missing = k_checkers_per_side - material(colour);
    std::string symbol = {left_identifier(colour), piece_char(colour | KIND_MAN), right_identifier(colour), ' '};
    std::string text;
    for (int i = 0; i < missing; ++i) text += symbol;
    set_side_colour(colour);
    for (int k = 0; k < k_panel_rows; ++k) {
        std::size_t start = static_cast<std::size_t>(k * k_symbols_per_row) * symbol.size();
        std::string line = start < text.size() ? text.substr(start, k_panel_width) : std::string();
        line.resize(k_panel_width, ' ');
        goto_xy(first_row + k, k_panel_column);
        put_text(line);
    }
    if (normal_intensity) set_attribute(MK_BOLD);
}

const char k_file_letters[] = "A     B     C     D     E     F     G     H";
// The rank lines' grid: a light square stands between a left and a right
// tee, a dark one between a right tee (or the left bar) and a left tee (or
// the right bar).
constexpr char k_left = BoxChars::left_tee, k_right = BoxChars::right_tee, k_bar = BoxChars::vertical;
constexpr char k_pattern_a[] = {k_left, k_right, k_left, k_right, k_left, k_right, k_left, k_right, k_bar};
constexpr char k_pattern_b[] = {k_bar, k_left, k_right, k_left, k_right, k_left, k_right, k_left, k_right};

constexpr int k_grid_width = 49;

// A 49-column border: the ends, a joint under every sixth column, lines
// between.
std::string grid_line(char left, char joint, char right) {
    std::string line(k_grid_width, BoxChars::horizontal);
    for (int i = 6; i < k_grid_width - 1; i += 6) line[i] = joint;
    line.front() = left;
    line.back() = right;
    return line;
}

// The players of the board drawn last, looked up once for its screen.
struct BoardPlayers {
    int black = 0;
    int red = 0;
    std::string black_name;
    std::string red_name;
};
BoardPlayers g_board_players;

void find_board_players() {
    const GameRecord& game = visit.current_game;
    const std::vector<std::string> names =
        datafile::player_names(visit_store(), {game.black_number, game.red_number}, visit.caller_record);
    g_board_players = {game.black_number, game.red_number, names[0], names[1]};
}

// A player's name between the viewer's identifiers for the colour, in the
// side's colour; black's at normal intensity in black and white.
void draw_name(int row, std::uint8_t colour) {
    const bool black = colour == COLOUR_BLACK;
    const std::string& name = black ? g_board_players.black_name : g_board_players.red_name;
    std::string text = left_identifier(colour) + name + right_identifier(colour);
    if (black_and_white() && colour == COLOUR_BLACK) text = markup_string(MK_RESET) + text + markup_string(MK_BOLD);
    set_side_colour(colour);
    put_centred(row, text);
}

std::string rank_line(int r) {
    char digit = static_cast<char>('8' - r);
    const char* pattern = r % 2 == 0 ? k_pattern_a : k_pattern_b;
    std::string line = markup_string(MK_BLUE) + digit + ' ' + pattern[0];
    for (int c = 0; c < 8; ++c) {
        int square = r * 8 + c;
        std::uint8_t piece = piece_of(visit.view[square]);
        if (piece != k_empty) line += markup_string((piece & k_colour_bits) == COLOUR_RED ? MK_RED : MK_CYAN);
        line += square_text(square) + markup_string(MK_BLUE) + pattern[c + 1];
    }
    return line + ' ' + digit;
}

} // namespace

std::string square_text(int square) {
    std::uint8_t piece = piece_of(visit.view[square]);
    if (piece == k_empty) return "     ";
    std::uint8_t colour = piece & k_colour_bits;
    std::string middle = {left_identifier(colour), piece_char(piece), right_identifier(colour)};
    // Black pieces stand out at normal intensity among the bold text.
    if (black_and_white() && colour == COLOUR_BLACK) middle = markup_string(MK_RESET) + middle + markup_string(MK_BOLD);
    return " " + middle + " ";
}

void draw_board() {
    find_board_players();
    clear_screen();
    show_time_line();
    std::uint8_t own = viewer_is_black() ? COLOUR_BLACK : COLOUR_RED;
    draw_name(2, other_colour(own));
    set_attribute(MK_BLUE);
    put_centred(3, k_file_letters);
    put_centred(4, grid_line(BoxChars::top_left, BoxChars::top_tee, BoxChars::top_right));
    for (int r = 0; r < 8; ++r) {
        put_centred(5 + 2 * r, rank_line(r));
        if (r == 7) break;
        set_attribute(MK_BLUE);
        put_centred(6 + 2 * r, grid_line(BoxChars::left_tee, BoxChars::cross, BoxChars::right_tee));
    }
    set_attribute(MK_BLUE);
    put_centred(20, grid_line(BoxChars::bottom_left, BoxChars::bottom_tee, BoxChars::bottom_right));
    put_centred(21, k_file_letters);
    draw_name(22, own);
    draw_captured(0);
}

std::string player_name(int user_number) {
    if (user_number != 0 && user_number == g_board_players.black) return g_board_players.black_name;
    if (user_number != 0 && user_number == g_board_players.red) return g_board_players.red_name;
    return datafile::player_names(visit_store(), {user_number}, visit.caller_record)[0];
}

void show_board_and_result() {
    draw_board();
    set_text_colour();
    if (visit.current_game.result != game::k_result_running) show_result();
    clear_prompt_rows();
}

void draw_square(int square) {
    set_side_colour(piece_of(visit.view[square]));
    goto_xy(cell_row(square), cell_column(square));
    put_text(square_text(square));
}

void flash_square(int square, bool redraw) {
    set_attribute(MK_BLINK);
    draw_square(square);
    platform::os().flush(); // the blink reaches the caller before the pause
    blink_pause();
    blink_off();
    if (redraw) draw_square(square);
}

void draw_captured(std::uint8_t which) {
    if ((visit.caller_record.option_bits & k_show_captured) == 0) return;
    std::uint8_t own = viewer_is_black() ? COLOUR_BLACK : COLOUR_RED;
    if (which == 0 || which == own) draw_panel(own, 5);
    if (which == 0 || which == other_colour(own)) draw_panel(other_colour(own), 15);
}

int material(std::uint8_t colour) {
    int total = 0;
    for (std::uint8_t byte : visit.view)
        if (colour_of(byte) == colour) total += kind_of(byte) == KIND_KING ? 2 : 1;
    return total;
}

void redraw_changed(const Board& saved) {
    for (int square = 0; square < k_squares; ++square) {
        if (visit.view[square] == saved[square]) continue;
        visit.view[square] = saved[square];
        draw_square(square);
    }
}

} // namespace quorvel::checkers
