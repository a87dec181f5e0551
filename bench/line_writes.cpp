// How many write calls one screen costs on the caller's line, with the real
// platform on a pty: a menu on a cleared screen, and the board of a game.
// The baseline is one write for the screen's bytes, the least any sender
// needs. Counted from the main thread's own write calls (/proc), so the
// receiver's wake-ups are not among them; the local console is silent.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "checkers/board_display.h"
#include "checkers/view.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "main/lifecycle.h"
#include "platform/platform.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "support/door_setup.h"
#include "support/pty_process.h"
#include "terminal/markup.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/serial.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

using namespace quorvel;

namespace {

// Write calls and bytes this thread has made so far.
struct Written {
    long calls = 0;
    long bytes = 0;
};
Written written() {
    std::ifstream io("/proc/thread-self/io");
    std::string name;
    long value = 0;
    Written now;
    while (io >> name >> value) {
        if (name == "syscw:") now.calls = value;
        if (name == "wchar:") now.bytes = value;
    }
    return now;
}

// Reads what the pty's other end gets until nothing more comes for a while.
void drain(int master) {
    char chunk[4096];
    pollfd ready {master, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0 && ::read(master, chunk, sizeof chunk) > 0) {
    }
}

void report(const char* what, const Written& before, const Written& after) {
    std::printf("%-36s %5ld bytes in %ld write calls  (baseline: 1 write call; goal 1 a flush)\n", what,
                after.bytes - before.bytes, after.calls - before.calls);
}

// Rita Red's visit on the line, with the data file of `dir` holding her
// record and Bert Black's, and their game loaded.
void open_visit(const testing::TempDir& dir, testing::Pty& line) {
    setenv("QUORVEL_COM1", line.slave_name().c_str(), 1);
    testing::start_visit(dir);
    visit.door.user_number = 7;
    std::strcpy(visit.door.user_name, "Rita Red");
    visit.door.security_level = 10;
    players::create_player();
    PlayerRecord black {};
    black.record_type = type_player;
    black.user_number = 9;
    std::strcpy(black.name, "Bert Black");
    set_filler(black, type_player);
    visit_store().add(black);
    visit_store().commit(); // the records reach the file before anything is counted
    visit_store().header().idle_minutes = 60;
    terminal::state().visit_minutes = 1000;
    terminal::state().visit_start_ms = platform::os().monotonic_ms();
    platform::os().console_silence();
    door::visit_begin();
    terminal::set_attribute(MK_BOLD);
    visit.current_game.red_number = 7;
    visit.current_game.black_number = 9;
    checkers::set_start_position(visit.current_game.board);
    checkers::load_view(visit.view, visit.current_game.board);
}

} // namespace

int main() {
    testing::TempDir dir;
    testing::Pty line;
    testing::make_raw(line.slave());
    std::thread reader([&] { drain(line.master()); });
    open_visit(dir, line);
    reader.join();
    if (terminal::state().serial.port_number != 1) {
        std::printf("the line could not be opened\n");
        return 1;
    }
    std::thread caller([&] {
        line.read_until("Your Selection ?");
        line.type("q");
        drain(line.master());
    });
    Written before = written();
    terminal::menu_select({"A  A first item", "B  A second item", "Q  Quit"}, terminal::MenuShow::cleared_screen);
    Written after = written();
    caller.join();
    report("a menu on a cleared screen", before, after);

    std::thread board_reader([&] { drain(line.master()); });
    before = written();
    checkers::draw_board();
    platform::os().flush();
    after = written();
    board_reader.join();
    report("the board of a game, in colour", before, after);

    terminal::serial_stop();
    visit_store().close();
    return 0;
}
