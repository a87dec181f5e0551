// What the screens that walk the data file cost, in a visit on files of
// 1 000, 8 000 and 32 001 records made by the program's own code (the caller
// last of the players): the board of the caller's game with an opponent next
// to last, the caller's own row of the player list, the first page and
// every page of the player list and of the game list. Each is timed
// and its read calls counted (the process's own count in /proc); the
// baseline, run in the same process on the same file, is the walk of the
// player list with one read call per record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "checkers/board_display.h"
#include "checkers/game_lists.h"
#include "checkers/view.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "main/lifecycle.h"
#include "platform/files.h"
#include "players/player_list.h"
#include "players/player_search.h"
#include "session/visit.h"
#include "support/big_file.h"
#include "support/fake_platform.h"
#include "support/visit_run.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_repeats = 25;

// Read calls this process has made so far.
long read_calls() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long value = 0;
    while (io >> name >> value)
        if (name == "syscr:") return value;
    return -1;
}

// The read calls that reading the count makes itself.
long own_read_calls() {
    const long first = read_calls();
    return read_calls() - first;
}

struct Figure {
    double ms;   // median
    long reads;  // read calls of one run
};

Figure measure(const std::function<void()>& before, const std::function<void()>& step) {
    std::vector<double> times;
    long reads = 0;
    for (int i = 0; i < k_repeats; ++i) {
        before();
        const long first = read_calls();
        const auto start = Clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        reads = read_calls() - first - own_read_calls();
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], reads};
}

void report(const char* what, const Figure& figure, const char* goal) {
    std::printf("  %-44s %8.3f ms  %6ld read calls  (goal %s)\n", what, figure.ms, figure.reads, goal);
}

// The walk of the player list as it was once made: one read call of 128
// bytes a record.
void walk_record_by_record() {
    PlayerRecord player;
    for (int n = visit_store().header().list_head[type_player]; n != 0; n = player.next_record)
        platform::read_at(visit_store().fd(), static_cast<std::int64_t>(n) * k_record_size, &player, sizeof player);
}

// The caller's visit on the file, the caller's own game loaded.
void open_visit(testing::FakePlatform& fake, const testing::TempDir& dir, const testing::BigFile& file) {
    testing::start_fake_visit(fake, dir);
    visit.door.user_number = static_cast<std::int16_t>(file.last);
    std::strcpy(visit.door.user_name, testing::big_file_player(file.last).c_str());
    visit.door.security_level = 10;
    players::find_player(file.last, "", visit.caller_record, "", 0);
    door::visit_begin();
    terminal::state().visit_minutes = 60;
    terminal::set_attribute(MK_BOLD);
    visit_store().read(visit.caller_record.slots[0], visit.current_game);
    checkers::load_view(visit.view, visit.current_game.board);
}

} // namespace

int main() {
    std::printf("median of %d runs each\n", k_repeats);
    for (int records : {1000, 8000, 32001}) {
        testing::FakePlatform fake;
        testing::TempDir dir;
        const testing::BigFile file = testing::make_big_file(fake, dir, records);
        open_visit(fake, dir, file);
        std::printf("%d records, %d players, %d games:\n", records, file.players, file.games);
        auto nothing = [] {};
        auto type = [&](const char* keys) { return [&fake, keys] { fake.type_on_line(keys); }; };

        report("baseline: player list walked a read a record", measure(nothing, walk_record_by_record), "-");
        report("player list walked through the store", measure(nothing, [] {
                   PlayerRecord player;
                   for (int n = visit_store().header().list_head[type_player]; n != 0; n = player.next_record)
                       visit_store().read(n, player);
               }),
               "-");
        report("board of the caller's game", measure(nothing, checkers::draw_board), "2 ms");
        report("player list, the caller's own row", measure(type(" "), [] { players::list_players(players::PlayerList::own_row); }),
               "5 ms");
        report("player list, first page", measure(type("q"), [] { players::list_players(players::PlayerList::all); }),
               "5 ms");
        const int player_pages = (file.players + visit.door.screen_height - 11) / (visit.door.screen_height - 10);
        const std::string player_spaces(static_cast<std::size_t>(player_pages), ' ');
        const Figure every_player = measure([&] { fake.type_on_line(player_spaces); },
                                            [] { players::list_players(players::PlayerList::all); });
        std::printf("  %-44s %8.3f ms  %6ld read calls  (%.3f ms a page)\n",
                    ("player list, all " + std::to_string(player_pages) + " pages").c_str(), every_player.ms,
                    every_player.reads, every_player.ms / player_pages);
        report("game list, first page", measure(type("q"), [] { checkers::list_games(checkers::GameScope::all); }),
               "5 ms");
        const int pages = (file.games + visit.door.screen_height - 11) / (visit.door.screen_height - 10);
        const std::string spaces(static_cast<std::size_t>(pages), ' ');
        const Figure all = measure([&] { fake.type_on_line(spaces); },
                                   [] { checkers::list_games(checkers::GameScope::all); });
        std::printf("  %-44s %8.3f ms  %6ld read calls  (%.3f ms a page)\n",
                    ("game list, all " + std::to_string(pages) + " pages").c_str(), all.ms, all.reads, all.ms / pages);
        visit_store().close();
        platform::install(nullptr);
    }
    return 0;
}
