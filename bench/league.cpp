// The league's costs, each beside a baseline measured in the same run: a
// round of sync on the hub of 20 boards with nothing to do, beside reading
// the league's state alone; a round that takes 1 000 packets from one
// member at once (each the news of a player's figures), beside its parts measured alone (reading and checking
// the files, removing them once they are applied, the durable writes of the
// state twice and one acknowledgement), and the round less the removal and
// the writes, which are the file system's; the packet files one action costs
// from member to member through the hub, acknowledgements included; and a
// visit's start on a member (the data file opened and the league's round)
// with 0, 10 and 1 000 packets waiting in its inbox since the round that
// ended its last visit, each beside the start of the same board in no
// league (the data file opened and a round that finds no league); with none
// waiting, also the two parts apart, and in the round's place the system
// calls that its check for nothing to do cannot do without (its floor). The
// packets waiting are the hub's roster news, one player's figures each,
// which the member's game side applies to his record. And a visit's start with a
// packet waiting on a member that keeps 1 000 ended league games, beside
// the same board whose ledger knows none of them and beside the ledger's
// text alone. The files lie in a temporary directory (TMPDIR, else /tmp):
// run it on the disk the board uses.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "game/game_record.h"
#include "game/note_actions.h"
#include "league/inbox.h"
#include "league/ledger.h"
#include "league/quiet.h"
#include "league/league_fixture.h"
#include "league/league_games.h"
#include "league/round.h"
#include "league/state.h"
#include "league/sync.h"
#include "platform/directories.h"
#include "platform/files.h"

using namespace quorvel;
using namespace quorvel::league;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int64_t k_now = 1800000000;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The round of `quorvel league sync` on the board's data file.
SyncReport sync_board(const quorvel::testing::LeagueBoard& board) {
    quorvel::testing::BoardFile file(board);
    return league_round(file.store, board.directory, k_now).report;
}

// The news of one player's figures, which the game side of `to` writes
// into his record.
Action news(const quorvel::testing::LeagueBoard& from, const quorvel::testing::LeagueBoard& to, int n) {
    return {from.board, to.board, "roster", n,
            "{\"kind\":\"roster\",\"players\":[[\"P1@" + from.board.tag + "\",\"" + from.board.address + "\"," +
                std::to_string(n % 50) + ",0,0,1500.0]]}",
            ""};
}

void queue(const quorvel::testing::LeagueBoard& board, const Action& action) {
    LeagueState state = quorvel::testing::state_of(board);
    queue_action(state, action);
    save_state(board.directory, state);
}

void idle_rounds() {
    quorvel::testing::TempDir dir;
    const auto boards = quorvel::testing::lay_out_star(dir, 20);
    quorvel::testing::add_players(boards, 0);
    constexpr int k_rounds = 200;
    quorvel::testing::BoardFile hub_file(boards[0]);
    league_round(hub_file.store, boards[0].directory, k_now); // the last round, which found nothing to do
    auto start = Clock::now();
    for (int i = 0; i < k_rounds; ++i) league_round(hub_file.store, boards[0].directory, k_now, Quiet::ignored);
    const double round = ms_since(start) / k_rounds;
    start = Clock::now();
    for (int i = 0; i < k_rounds; ++i) quorvel::testing::state_of(boards[0]);
    const double load = ms_since(start) / k_rounds;
    std::printf("sync with nothing to do, hub of 20 boards: %.3f ms   (reading its state alone: %.3f ms)\n", round, load);
}

void thousand_packets() {
    quorvel::testing::TempDir dir;
    const auto boards = quorvel::testing::lay_out_star(dir, 2);
    quorvel::testing::add_players(boards, 0);
    constexpr int k_packets = 1000;
    LeagueState member = quorvel::testing::state_of(boards[1]);
    for (int place = 1; place <= k_packets; ++place)
        queue_action(member, news(boards[1], boards[0], place));
    save_state(boards[1].directory, member);
    sync_board(boards[1]);
    const std::string inbox = boards[0].directory + "from-B01";
    const std::string spare = dir.file("spare");
    std::filesystem::create_directories(spare);
    std::filesystem::copy(boards[1].directory + "out", spare);
    quorvel::testing::carry_all(boards);
    const std::string hub_before = dir.file("hub-before");
    std::filesystem::copy(boards[0].directory, hub_before, std::filesystem::copy_options::recursive);
    // The hub as the mailer left it, its packets on the disk.
    const auto lay_out_hub = [&] {
        std::filesystem::remove_all(boards[0].directory);
        std::filesystem::copy(hub_before, boards[0].directory, std::filesystem::copy_options::recursive);
        platform::sync_files_and_folder(inbox, platform::directory_entries(inbox));
    };

    // Each run: the round, then, alone and at once after it, the same
    // number of files read and checked as the round reads them, the same
    // files removed (the mailer's, on the disk), and the round's durable
    // writes (the state twice, one acknowledgement). The medians of the
    // runs are shown: the disk's own hiccups are not the round's.
    constexpr int k_runs = 5;
    const LeagueState hub = quorvel::testing::state_of(boards[0]);
    std::vector<double> rounds, readings, removals, writes, rest;
    SyncReport report;
    std::size_t read = 0;
    for (int run = 0; run < k_runs; ++run) {
        lay_out_hub();
        const LeagueState laid = quorvel::testing::state_of(boards[0]);
        auto start = Clock::now();
        read = read_inboxes(boards[0].directory, laid).arrivals.size();
        readings.push_back(ms_since(start));
        start = Clock::now();
        report = sync_board(boards[0]);
        rounds.push_back(ms_since(start));
        std::filesystem::copy(spare, inbox);
        platform::sync_files_and_folder(inbox, platform::directory_entries(inbox));
        start = Clock::now();
        for (const auto& entry : std::filesystem::directory_iterator(inbox))
            if (entry.is_regular_file()) platform::remove_file(entry.path());
        removals.push_back(ms_since(start));
        start = Clock::now();
        save_state(boards[0].directory, hub);
        save_state(boards[0].directory, hub);
        platform::write_file_whole(dir.file(".ack"), dir.file("ack"), std::string(400, 'a'));
        writes.push_back(ms_since(start));
        rest.push_back(rounds.back() - removals.back() - writes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("sync of %d packets in one round (%d applied): %.1f ms, %.3f ms a packet; "
                "less the removal of the files and the durable writes: %.1f ms\n"
                "    beside, each alone: reading and checking the %zu files %.1f ms, "
                "removing %d files (the file system's cost) %.1f ms, the round's durable writes %.1f ms\n",
                k_packets, report.applied, median(rounds), median(rounds) / k_packets, median(rest), read,
                median(readings), k_packets, median(removals), median(writes));
}

void files_per_action() {
    quorvel::testing::TempDir dir;
    const auto boards = quorvel::testing::lay_out_star(dir, 3);
    quorvel::testing::add_players(boards, 0);
    constexpr int k_actions = 20;
    int files = 0;
    for (int place = 1; place <= k_actions; ++place) {
        queue(boards[1], news(boards[1], boards[2], place));
        for (int round = 0; round < 4; ++round) {
            for (const auto& board : boards) sync_board(board);
            files += quorvel::testing::carry_all(boards);
        }
    }
    std::printf("packet files per action, member to member through the hub, each answered at once: %.1f   "
                "(the action's own two hops: 2)\n",
                static_cast<double>(files) / k_actions);
}

// A visit's start is a new process, whose memory the processor's caches do
// not hold: what the setup before a timed start left there is pushed out
// by touching more memory than they hold, the same for both boards.
void evict_caches() {
    static std::vector<char> memory(64 << 20);
    static char sum = 0;
    for (std::size_t i = 0; i < memory.size(); i += 64) sum = static_cast<char>(sum + ++memory[i]);
}

// The best of each: the whole start, the data file's open, the round.
struct Start {
    double whole = 1e9, open = 1e9, round = 1e9;
};

// The best of `runs` starts of the board, each on a fresh copy of it whose
// last visit changed its caller's record and ended, as every visit does,
// with a round; then the mailer
// delivered the packets of the folder `packets` into its inbox. In no league
// the copy has no league's state, and its start runs the same round, which
// finds none. The inbox last changed an hour before that round; or, when
// `emptied`, that round had just emptied it (the mark it noted had not
// settled), and the start comes once it has. `instead`, when given, runs in
// the start in the round's place.
Start best_start(const std::string& board, const std::string& packets, const std::string& copy, bool league, int runs,
                 bool emptied = false, const std::function<void(const std::string&)>& instead = {}) {
    Start best;
    for (int run = 0; run < runs; ++run) {
        std::filesystem::remove_all(copy);
        std::filesystem::copy(board, copy, std::filesystem::copy_options::recursive);
        if (!league)
            for (const char* name : {"quorvel.lge", "quorvel.lgg", "quorvel.lgq"}) std::filesystem::remove(copy + "/" + name);
        LeagueState state;
        if (league && load_state(copy + "/", state).empty()) { // the copy's own folders
            state.links[0].inbox = copy + "/in";
            state.links[0].outbox = copy + "/out";
            save_state(copy + "/", state);
        }
        // A copy's folders are new; a board's inbox changed last when the
        // mailer delivered or a round emptied it, most often long before the
        // last visit ended.
        const auto unsettled = std::chrono::nanoseconds(k_settle_ns) - std::chrono::milliseconds(300);
        std::filesystem::last_write_time(copy + "/in", std::filesystem::file_time_type::clock::now() -
                                                           (emptied ? unsettled : std::chrono::hours(1)));
        {
            datafile::Store store;
            store.open(copy + "/quorvel");
            PlayerRecord caller {};
            store.read(1, caller);
            caller.last_on += 1;
            store.write(1, caller);
            store.commit();
            league_round(store, copy + "/", k_now);
            store.close();
        }
        std::filesystem::copy(packets, copy + "/in");
        platform::sync_files_and_folder(copy + "/in", platform::directory_entries(copy + "/in"));
        platform::sync_files_and_folder(copy, platform::directory_entries(copy));
        if (emptied) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        evict_caches();
        datafile::Store store;
        const auto start = Clock::now();
        store.open(copy + "/quorvel");
        const auto opened = Clock::now();
        if (instead)
            instead(copy + "/");
        else
            league_round(store, copy + "/", k_now);
        const auto end = Clock::now();
        best.whole = std::min(best.whole, std::chrono::duration<double, std::milli>(end - start).count());
        best.open = std::min(best.open, std::chrono::duration<double, std::milli>(opened - start).count());
        best.round = std::min(best.round, std::chrono::duration<double, std::milli>(end - opened).count());
        store.close();
    }
    return best;
}

// What the quick check of a member cannot do without: the note read, the
// marks of the state and the ledger and its inbox's taken, by the
// platform's calls alone.
void marks_alone(const std::string& directory) {
    std::string bytes;
    platform::read_cache_file(directory + k_quiet_name, bytes, std::size_t {1} << 20);
    platform::file_mark(directory + k_state_name);
    platform::file_mark(directory + k_ledger_name);
    platform::folder_mark(directory + "in");
}

// Rounds on both boards of a star of two, until their rosters have gone round.
void exchange_rosters(const std::vector<quorvel::testing::LeagueBoard>& boards) {
    for (int round = 0; round < 4; ++round) {
        for (const auto& board : boards) {
            quorvel::testing::BoardFile file(board);
            league_round(file.store, board.directory, k_now);
        }
        quorvel::testing::carry_all(boards);
    }
}

void visit_starts() {
    for (const int waiting : {0, 10, 1000}) {
        quorvel::testing::TempDir dir;
        auto boards = quorvel::testing::lay_out_star(dir, 2);
        quorvel::testing::add_players(boards, 10);
        exchange_rosters(boards);
        LeagueState hub = quorvel::testing::state_of(boards[0]);
        for (int i = 0; i < waiting; ++i)
            queue_action(hub, {hub.self, boards[1].board, "roster", 1000000 + i,
                               "{\"kind\":\"roster\",\"players\":[[\"P1@HUB\",\"21:1/100@league\"," +
                                   std::to_string(i % 50) + ",0,0,1500.0]]}",
                               ""});
        prepare_outgoing(hub, k_now);
        do_chores(boards[0].directory, hub);
        save_state(boards[0].directory, hub);
        const std::string packets = dir.file("packets");
        std::filesystem::create_directories(packets);
        quorvel::testing::carry(boards[0].directory + "to-" + boards[1].board.tag, packets);
        const std::string member = boards[1].directory.substr(0, boards[1].directory.size() - 1);
        const int runs = waiting == 1000 ? 3 : 15;
        const Start with = best_start(member, packets, dir.file("copy"), true, runs);
        const Start without = best_start(member, packets, dir.file("copy"), false, runs);
        std::printf("a visit's start with %4d packets waiting: %.3f ms   (the same board in no league: %.3f ms)\n",
                    waiting, with.whole, without.whole);
        if (waiting != 0) continue;
        // The parts, and the floor of the round that finds nothing to do:
        // its system calls alone in its place.
        const Start floor = best_start(member, packets, dir.file("copy"), true, runs, false, marks_alone);
        std::printf("    of which the data file's open %.4f ms (in no league %.4f ms) and the round %.4f ms (in no "
                    "league, the search for the note and the state: %.4f ms);\n"
                    "    in the round's place, its system calls alone (the note read, three marks): %.4f ms\n",
                    with.open, without.open, with.round, without.round, floor.round);
        std::printf("    the first start after a round that emptied the inbox (which it lists, and notes "
                    "again): %.3f ms\n",
                    best_start(member, packets, dir.file("copy"), true, 3, true).whole);
    }
}

// A visit's start on a member with a packet waiting and 1 000 ended league
// games kept (each with the note of its last message action), beside the
// same board whose
// ledger knows none of them and beside reading and making the ledger's
// text alone: what is left is the reading of the games in the data file.
void ended_games_kept() {
    constexpr int k_games = 1000;
    quorvel::testing::TempDir dir;
    auto boards = quorvel::testing::lay_out_star(dir, 2);
    quorvel::testing::add_players(boards, 10);
    exchange_rosters(boards);
    Ledger ledger = quorvel::testing::ledger_of(boards[1]);
    const int remote = roster_entry(ledger, "P1@HUB")->user_number;
    {
        quorvel::testing::BoardFile file(boards[1]);
        datafile::Store::Action action(file.store);
        for (int n = 1; n <= k_games; ++n) {
            GameRecord record = quorvel::testing::make_game(n, true, k_now - 86400);
            record.black_number = static_cast<std::int16_t>(remote);
            record.result = game::k_result_drawn;
            record.started_time = static_cast<StoredTime>(k_now - 864000 + n);
            record.record_number = static_cast<std::int16_t>(file.store.add(record));
            game::add_note(file.store, record, game::k_reminders_of_black, "3 m 120");
            LeagueGame game;
            game.id = "HUB-" + std::to_string(n);
            game.home = game.remote_board = "HUB";
            game.remote_address = "21:1/100@league";
            game.local_player = "P1@B01";
            game.remote_player = "P1@HUB";
            game.stage = GameStage::ended;
            game.game = record.record_number;
            game.started = record.started_time;
            game.result = "drawn";
            game.messages_in = game.messages_out = 3;
            ledger.games.push_back(game);
        }
    }
    // One packet waiting, so that the round has work: the hub's roster news.
    LeagueState hub = quorvel::testing::state_of(boards[0]);
    queue_action(hub, {hub.self, boards[1].board, "roster", 1000000,
                       "{\"kind\":\"roster\",\"players\":[[\"P1@HUB\",\"21:1/100@league\",1,0,0,1500.0]]}", ""});
    prepare_outgoing(hub, k_now);
    do_chores(boards[0].directory, hub);
    const std::string packets = dir.file("packets");
    std::filesystem::create_directories(packets);
    quorvel::testing::carry(boards[0].directory + "to-" + boards[1].board.tag, packets);
    const std::string member = boards[1].directory.substr(0, boards[1].directory.size() - 1);
    save_ledger(boards[1].directory, ledger);
    const double with = best_start(member, packets, dir.file("copy"), true, 9).whole;
    double parsing = 1e9; // the ledger read and its text made twice, as a round does
    for (int run = 0; run < 9; ++run) {
        const auto start = Clock::now();
        Ledger read;
        load_ledger(boards[1].directory, read);
        ledger_text(read); // the text it was read as
        ledger_text(read); // and the one the commit compares with it
        parsing = std::min(parsing, ms_since(start));
    }
    ledger.games.clear();
    save_ledger(boards[1].directory, ledger);
    const double without = best_start(member, packets, dir.file("copy"), true, 9).whole;
    std::printf("a visit's start with a packet waiting and %d ended league games kept: %.2f ms   (the same board, "
                "its ledger knowing none: "
                "%.2f ms; the ledger's text alone, read and made twice: %.2f ms)\n",
                k_games, with, without, parsing);
}

} // namespace

int main() {
    idle_rounds();
    thousand_packets();
    files_per_action();
    visit_starts();
    ended_games_kept();
}
