// Replay: every position is rebuilt from the start along the game's chain
// of move records, eight moves a record. A chain that ends early, leads to
// a record of another type or holds a square off the board (a damaged file)
// ends the replay there and puts the current position back.
#include "checkers/replay.h"

#include <cstring>
#include <string>

#include "checkers/board_display.h"
#include "checkers/game_end.h"
#include "checkers/view.h"
#include "core/format.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/rules.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/visit_store.h"

namespace quorvel::checkers {

using namespace terminal;

namespace {

// The stored entry turned into the viewer's orientation.
MoveEntry viewer_entry(const MoveEntry& stored) {
    MoveEntry entry = stored;
    entry.start_square = static_cast<std::uint8_t>(viewer_square(entry.start_square));
    for (std::uint8_t& square : entry.landing_squares) {
        if (square == 0) break;
        square = static_cast<std::uint8_t>(viewer_square(square));
    }
    return entry;
}

const char* plural(int n) { return n == 1 ? "" : "s"; }

// Asks how many of the total moves to replay; 0 for an empty answer.
int ask_count(int total) {
    clear_prompt_rows();
    put_centred(23, format("%d move%s have been made", total, plural(total)));
    const std::string prompt = "How many moves would you like to re-play? ___";
    put_centred(24, prompt);
    std::string typed;
    edit_field(typed, 3, k_field_numeric, 24, static_cast<int>(prompt.size()) / 2 + 37);
    clear_prompt_rows();
    return typed.empty() ? 0 : std::stoi(typed);
}

} // namespace

void replay(int count) {
    const GameRecord& game = visit.current_game;
    const int total = game.move_count;
    const bool asked = count == 0;
    if (total <= 0) {
        if (!asked) {
            draw_board();
            return;
        }
        put_centred(23, "No moves have been taken!");
        wait_space_at(24);
        clear_prompt_rows();
        return;
    }
    if (asked) {
        count = ask_count(total);
        if (count == 0) return;
    }
    if (count > total) count = total;

    Board saved;
    std::memcpy(saved, visit.view, k_squares);
    set_start_position(visit.view);
    load_view(visit.view, visit.view);

    const game::MoveChain chain = game::read_game_moves(visit_store(), game);
    std::size_t index = 0;
    bool intact = !chain.moves.empty();
    int remaining = total;
    bool quit = false;
    bool drawn = false; // the screen shows the position in the view
    while (intact && remaining > 0 && !quit) {
        const bool shown = remaining <= count;
        if (shown) {
            if (!drawn) {
                if (asked) {
                    for (int square = 0; square < k_squares; ++square)
                        if (visit.view[square] != saved[square]) draw_square(square);
                    draw_captured(0);
                } else {
                    draw_board();
                }
                drawn = true;
            }
            if (count != 1) {
                set_text_colour();
                put_centred(23, format("  %d move%s remaining  ", remaining, plural(remaining)));
                quit = box_prompt(24, k_continue_or_quit, "Q ") == 'Q';
                if (quit) break;
            }
        }
        if (index >= chain.moves.size()) {
            intact = false;
            break;
        }
        const MoveEntry entry = viewer_entry(chain.moves[index]);
        if (shown) clear_prompt_rows();
        apply_move(entry, shown);
        ++index;
        --remaining;
        if (shown) {
            set_text_colour();
            if (remaining == 0 && game.result != game::k_result_running) show_result();
        }
    }
    if (quit || !intact) {
        if (drawn) {
            redraw_changed(saved);
            draw_captured(0);
        } else {
            std::memcpy(visit.view, saved, k_squares);
            if (!asked) draw_board();
        }
    }
    clear_prompt_rows();
}

void apply_move(const MoveEntry& entry, bool show) {
    Board& view = visit.view;
    int current = entry.start_square;
    const std::uint8_t colour = colour_of(view[current]);
    for (std::uint8_t landing : entry.landing_squares) {
        if (landing == 0) break;
        const int d = landing;
        if (show) flash_square(current, false);
        view[d] = view[current];
        view[current] = k_empty;
        // A man arriving at either end row is crowned; a king stays one.
        if (row_of(d) == 0 || row_of(d) == 7) {
            view[d] = static_cast<std::uint8_t>(colour | KIND_KING);
            if (show) draw_captured(colour);
        }
        if (show) {
            draw_square(current);
            flash_square(d, true);
        }
        if (d - current > 9 || current - d > 9) {
            const int mid = jumped_square(current, d);
            if (show) flash_square(mid, false);
            view[mid] = k_empty;
            if (show) {
                draw_square(mid);
                draw_captured(other_colour(colour));
            }
        }
        current = d;
    }
}

} // namespace quorvel::checkers
