// What a board screen costs on the caller's line: the bytes of a full
// draw_board in colour and in black and white, and of one redrawn cell, with
// the time each takes at modem speeds (10 bits a byte).
#include <cstdio>
#include <cstring>
#include <string>

#include "checkers/board_display.h"
#include "checkers/view.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "main/lifecycle.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "support/fake_platform.h"
#include "support/visit_run.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

using namespace quorvel;

namespace {

// A remote caller, Rita Red, looking at the start position of her game
// against Bert Black: names of a typical length, pieces in the default
// characters, the captured-pieces panels on.
void open_game(testing::FakePlatform& fake, const testing::TempDir& dir, bool black_and_white) {
    testing::start_fake_visit(fake, dir);
    visit.door.user_number = 7;
    std::strcpy(visit.door.user_name, "Rita Red");
    players::create_player();
    PlayerRecord black {};
    black.record_type = type_player;
    black.user_number = 9;
    std::strcpy(black.name, "Bert Black");
    set_filler(black, type_player);
    visit_store().add(black);
    door::visit_begin();
    terminal::state().visit_minutes = 60;
    if (black_and_white) visit.caller_record.option_bits |= k_black_and_white;
    visit.current_game.red_number = 7;
    visit.current_game.black_number = 9;
    checkers::set_start_position(visit.current_game.board);
    checkers::load_view(visit.view, visit.current_game.board);
    terminal::set_attribute(MK_BOLD);
    fake.line_output.clear();
}

void report(const char* what, std::size_t bytes) {
    std::printf("%-30s %5zu bytes  %5.2f s at 2400  %5.2f s at 9600  %5.2f s at 28800 bit/s\n", what, bytes,
                static_cast<double>(bytes) * 10 / 2400, static_cast<double>(bytes) * 10 / 9600,
                static_cast<double>(bytes) * 10 / 28800);
}

} // namespace

int main() {
    for (bool black_and_white : {false, true}) {
        testing::FakePlatform fake;
        testing::TempDir dir;
        open_game(fake, dir, black_and_white);
        checkers::draw_board();
        report(black_and_white ? "draw_board, black and white" : "draw_board, colour", fake.line_output.size());
        if (!black_and_white) {
            fake.line_output.clear();
            checkers::draw_square(checkers::square_named('C', '3'));
            report("draw_square, a red man", fake.line_output.size());
        }
        visit_store().close();
        platform::install(nullptr);
    }
}
