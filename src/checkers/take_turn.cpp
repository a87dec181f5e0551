// Taking a turn. Until the caller confirms, only the view and the screen
// change; a confirmed move is the game floor's to make.
#include "checkers/take_turn.h"

#include <cstring>

#include "checkers/board_display.h"
#include "checkers/game_end.h"
#include "checkers/view.h"
#include "core/format.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/move_action.h"
#include "game/rules.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

namespace {

// Plays one turn as a dialogue on visit.view: take_turn reads a start square, then keeps reading
// destinations for make_step to judge and play, until move_goes_on or a cancel ends the move.
// Squares stay in the viewer's orientation during the dialogue and are turned to the stored one
// just before the Y/N question. Once a piece has been picked, the ways back go through the two
// copies taken at the start, so new code in the loop must leave through them too.
constexpr int k_prompt_column = 32;

bool cancels(char key) { return key == 'Q' || key == '\r' || key == '\n'; }

// A step refused: the message on row 23 and a wait on row 24.
bool refuse(const char* message) {
    clear_prompt_rows();
    set_text_colour();
    put_centred(23, message);
    wait_space_at(24);
    return false;
}

void ask_square(int row, const char* prompt) {
    goto_xy(row, k_prompt_column);
    set_text_colour();
    put_text(prompt);
}

} // namespace

// The first key fixes which set the second may come from, so 3 then C and C then 3 both reach
// square_named as ('C', '3').
int read_square() {
    const char first = get_choice("ABCDEFGH12345678Q\r\n");
    if (cancels(first)) return -1;
    put_text("-");
    const bool digit_first = first >= '1' && first <= '8';
    const char second = get_choice(digit_first ? "ABCDEFGHQ\r\n" : "12345678Q\r\n");
    if (cancels(second)) return -1;
    return digit_first ? square_named(second, first) : square_named(first, second);
}

bool make_step(int to, MoveEntry& entry, int step_index) {
    Board& view = visit.view;
    // Step 0 leaves from the start square, a later one from where the previous step landed: step 2
    // reads landing_squares[1], so steps must be made in order.
    const int from = step_index == 0 ? entry.start_square : entry.landing_squares[step_index - 1];
    // Read before move_piece, because the piece has left this square by the time draw_captured
    // needs its colour.
    const std::uint8_t colour = colour_of(view[from]);
    switch (judge_step(view, from, to, step_index)) {
    case StepRuling::illegal: return refuse("That is not a legal move!");
    case StepRuling::must_jump: return refuse("You must make a jump when there is one available!");
    case StepRuling::step: entry.capture_flag = 0; break;
    case StepRuling::jump: entry.capture_flag = 1; break;
    }
    if (move_piece(view, from, to)) draw_captured(colour); // a king counts two in the panel
    draw_square(from);
    flash_square(to, true);
    if (entry.capture_flag) {
        // The jumped piece stays in the view until its flash is over. It must be gone before the
        // next step, which judge_step rules on from this same view.
        const int mid = jumped_square(from, to);
        flash_square(mid, false);
        view[mid] = k_empty;
        draw_square(mid);
    }
    entry.landing_squares[step_index] = static_cast<std::uint8_t>(to);
    return true;
}

void take_turn() {
    GameRecord& game = visit.current_game;
    // Zeroed because the loop that turns the landing squares takes the first 0 as the end of the
    // list.
    MoveEntry entry {};
    const GameRecord saved_game = game;
    Board saved_view;
    std::memcpy(saved_view, visit.view, k_squares);

    clear_prompt_rows();
    ask_square(23, "Move from : ");
    const int start = read_square();
    if (start < 0) {
        clear_prompt_rows();
        return;
    }
    const std::uint8_t own = caller_is_red() ? COLOUR_RED : COLOUR_BLACK;
    // The piece as it stood before the move; move_goes_on gets it at each step beside the view,
    // which may hold a king by then.
    const std::uint8_t moving = visit.view[start];
    if (colour_of(moving) != own) {
        clear_prompt_rows();
        set_text_colour();
        put_centred(23, format("You don't have a piece at %c-%c!", file_letter(start), rank_digit(start)));
        wait_space_at(24);
        clear_prompt_rows();
        return;
    }

    entry.start_square = static_cast<std::uint8_t>(start);
    int current = start;
    int step = 0;
    bool captured = false;
    for (;;) {
        // The piece keeps blinking while its destination is asked for.
        set_attribute(MK_BLINK);
        draw_square(current);
        blink_off();
        clear_line(24);
        ask_square(24, step == 0 ? "Move to   : " : "Jump to   : ");
        const int to = read_square();
        if (to < 0) {
            clear_prompt_rows();
            draw_square(current);
            if (step > 0) break; // the jumps made so far are the move
            game = saved_game;
            redraw_changed(saved_view);
            return;
        }
        draw_square(current);
        // One refused step takes back the whole move: if the second jump is refused, the first is
        // undone too, and the captured panels are drawn again.
        if (!make_step(to, entry, step)) {
            clear_prompt_rows();
            game = saved_game;
            redraw_changed(saved_view);
            draw_captured(0);
            return;
        }
        // make_step rewrites capture_flag at each step, so `captured` remembers a jump for the
        // move as a whole.
        if (entry.capture_flag) {
            draw_captured(other_colour(colour_of(visit.view[to])));
            captured = true;
        }
        current = to;
        ++step;
        if (!move_goes_on(visit.view, current, moving, step, entry.capture_flag != 0)) break;
    }

    // For a black viewer square 12 becomes 63 - 12 = 51; for red nothing changes. make_move gets
    // the entry after this.
    for (std::uint8_t& square : entry.landing_squares) {
        if (square == 0) break;
        square = static_cast<std::uint8_t>(viewer_square(square));
    }
    entry.start_square = static_cast<std::uint8_t>(viewer_square(entry.start_square));
    entry.capture_flag = captured ? 1 : 0;

    clear_prompt_rows();
    set_text_colour();
    put_centred(23, "Is this move OK? (Y/N) ");
    // Keys typed ahead must not answer the question.
    flush_input();
    if (get_choice("YQ*N") != 'Y') {
        redraw_changed(saved_view);
        game = saved_game;
        draw_captured(0);
        return;
    }
    const game::MoveOutcome outcome = game::make_move(visit_store(), game, visit.caller_record, entry);
    clear_prompt_rows();
    if (outcome == game::MoveOutcome::won) {
        update_status_line();
        show_result();
    }
}

} // namespace quorvel::checkers
