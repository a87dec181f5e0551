// A caller's visit against the house player, the built program on a pty as
// a board starts it: the caller moves, the house thinks and replies, the
// caller quits. Figures: the peak memory of the whole visit (VmHWM) and the
// time from the caller's Y to the game menu after the reply, at levels 1, 5
// and 10, on a board's first reply (no endgame tables' file yet: the visit
// builds the tables and writes it) and on a later one (the file there),
// beside the same visit against another caller, who makes no reply,
// measured in the same run. The door process must stay within 64 MiB while
// the house thinks.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "datafile/data_file_fixture.h"
#include "game/rules.h"
#include "house/house_player.h"
#include "support/door_setup.h"
#include "house/reply.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace {

using namespace quorvel;
using namespace quorvel::testing;

constexpr int k_caller = 1;
constexpr int k_runs = 3;
constexpr long k_limit_kib = 64 * 1024;

// The caller (black) at the start of a game against `opponent` (red).
void lay_out(const TempDir& dir, int opponent, int level) {
    FileBuilder file;
    PlayerRecord caller = make_player(k_caller, "Ann");
    caller.blink_delay = 0;
    PlayerRecord other = make_player(opponent, opponent == house::k_house_user_number ? "The House" : "Rita");
    if (house::is_house(other)) house::set_level(other, level);
    caller.slots[0] = other.slots[0] = 3;
    file.add(caller);
    file.add(other);
    GameRecord game = make_game(1);
    game.black_number = k_caller;
    game.red_number = opponent;
    checkers::set_start_position(game.board);
    file.add(game);
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    dir.write("QUORVEL.DAT", file.bytes());
    dir.write("chain.txt", chain_text(Caller {.user_number = k_caller, .name = "Ann", .security = 10, .remote = 1,
                                              .com_port = 1}));
}

struct Figures {
    long peak_kib = -1;
    double reply_ms = -1;
};

Figures visit(const TempDir& dir, int opponent, int level) {
    lay_out(dir, opponent, level);
    Pty console;
    Pty line;
    make_raw(line.slave());
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                           {{"QUORVEL_COM1", line.slave_name()}});
    Figures figures;
    auto answer = [&](const std::string& prompt, const std::string& keys) {
        const bool seen = line.read_until(prompt).find(prompt) != std::string::npos;
        console.drain(0);
        line.type(keys);
        return seen;
    };
    if (!answer("Your Selection ?", "t") || !answer("(Q)uit ", "m") || !answer("Move from : ", "c3d4") ||
        !line.read_until("(Y/N) ").size())
        return figures;
    std::size_t from = line.received().size();
    const auto typed = std::chrono::steady_clock::now();
    line.type("y");
    while (line.received().find("(Q)uit ", from) == std::string::npos) {
        line.drain(5);
        if (std::chrono::steady_clock::now() - typed > std::chrono::seconds(20)) return figures;
    }
    figures.reply_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - typed).count();
    line.type("q");
    if (!answer("Your Selection ?", "q")) return figures;
    if (program.wait(15000) != 0) return figures;
    figures.peak_kib = program.peak_kib();
    return figures;
}

void report(const char* what, int opponent, int level) {
    for (int run = 1; run <= k_runs; ++run) {
        const Figures against_caller = visit(TempDir {}, 2, 0);
        const TempDir first;
        const TempDir later; // finds the file that the first visit wrote
        for (const bool tables_file : {false, true}) {
            if (tables_file && first.exists(house::k_tables_file_name))
                std::filesystem::copy_file(first.file(house::k_tables_file_name),
                                           later.file(house::k_tables_file_name));
            const Figures figures = visit(tables_file ? later : first, opponent, level);
            std::printf("%-22s %-13s run %d: peak %6ld KiB (baseline %6ld KiB, limit %ld KiB)%s; Y to the menu "
                        "%7.1f ms (baseline %5.1f ms)\n",
                        what, tables_file ? "tables file" : "no file yet", run, figures.peak_kib,
                        against_caller.peak_kib, k_limit_kib,
                        figures.peak_kib >= 0 && figures.peak_kib <= k_limit_kib ? "" : " OVER", figures.reply_ms,
                        against_caller.reply_ms);
        }
    }
}

} // namespace

int main() {
    std::printf("a caller's move and the reply in one visit, the built program on a pty\n");
    report("the house at level 1", house::k_house_user_number, 1);
    report("the house at level 5", house::k_house_user_number, 5);
    report("the house at level 10", house::k_house_user_number, 10);
    return 0;
}
