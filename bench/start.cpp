// The built program started as a board starts it, timed from outside against
// a baseline measured in the same run: the exec of a program that writes its
// text once to a pty. Figures: exec until the main menu is drawn on the
// caller's line, with no data file yet and with files of 16 to 32 001
// records (the caller last on the player list); exec until the board of
// the caller's move in a game with the last player on the list, with the
// read calls made until then; exec until the log-on
// notices are printed; the peak memory of a whole visit beside an idle
// program's; and the pause calibration a new file stores beside a whole
// second of the same count.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/records.h"
#include "datafile/data_file_fixture.h"
#include "support/big_file.h"
#include "support/door_setup.h"
#include "support/pty_process.h"

namespace {

using namespace quorvel;
using namespace quorvel::testing;
using Clock = std::chrono::steady_clock;

constexpr int k_runs = 21;
const std::string k_menu_prompt = "Your Selection ?";
const std::string k_notice = "It is your move in checkers";
const std::string k_take_turn = "Take your turn";
const std::string k_game_menu = "(M)ove";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the pty until the text has come; false after two seconds without it.
bool wait_for_text(int master, const std::string& text) {
    std::string got;
    while (got.find(text) == std::string::npos) {
        pollfd ready {master, POLLIN, 0};
        if (poll(&ready, 1, 2000) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) return false;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// Read calls the process has made, from /proc; -1 when it cannot be read.
long read_calls_of(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = 0;
    while (io >> name >> value)
        if (name == "syscr:") return value;
    return -1;
}

// Milliseconds from the start of a program to the text on the pty it
// writes to; the program is then stopped, its read calls so far counted
// into `reads`. Negative when the text never came.
using Starter = std::function<std::unique_ptr<ProgramProcess>(Pty& watched, Pty& other)>;
double until_seen(const std::string& text, const Starter& start, long* reads = nullptr) {
    Pty watched;
    Pty other;
    make_raw(watched.slave());
    const auto began = Clock::now();
    std::unique_ptr<ProgramProcess> program = start(watched, other);
    const bool seen = wait_for_text(watched.master(), text);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    if (reads) *reads = read_calls_of(program->pid());
    program->signal(SIGKILL);
    program->wait();
    return seen ? ms : -1;
}

// The baseline: printf writes the text to its standard output, the pty.
double baseline_run(const std::string& text) {
    return until_seen(text, [&](Pty& watched, Pty&) {
        return std::make_unique<ProgramProcess>("/usr/bin/printf", std::vector<std::string> {text}, watched);
    });
}

void write_chain(const TempDir& dir, int user_number) {
    Caller caller;
    caller.user_number = user_number;
    caller.name = big_file_player(user_number);
    caller.security = 10;
    caller.remote = 1;
    caller.com_port = 1;
    dir.write("chain.txt", chain_text(caller));
}

// The door up to its main menu on the caller's line.
double menu_run(const TempDir& dir) {
    return until_seen(k_menu_prompt, [&](Pty& line, Pty& console) {
        return std::make_unique<ProgramProcess>(dir.file("quorvel"), std::vector<std::string> {dir.file("chain.txt")},
                                                console,
                                                std::map<std::string, std::string> {{"QUORVEL_COM1", line.slave_name()}});
    });
}

// The door up to the board of the caller's waiting game, its game menu
// drawn: the caller takes his turn at once. The read calls made until then
// go to `reads`.
double move_run(const TempDir& dir, long* reads = nullptr) {
    return until_seen(
        k_game_menu,
        [&](Pty& line, Pty& console) {
            auto program = std::make_unique<ProgramProcess>(
                dir.file("quorvel"), std::vector<std::string> {dir.file("chain.txt")}, console,
                std::map<std::string, std::string> {{"QUORVEL_COM1", line.slave_name()}});
            if (wait_for_text(line.master(), k_take_turn)) line.type("t");
            return program;
        },
        reads);
}

// The log-on notices, printed on the console.
double notices_run(const TempDir& dir) {
    return until_seen(k_notice, [&](Pty& console, Pty&) {
        return std::make_unique<ProgramProcess>(dir.file("quorvel"),
                                                std::vector<std::string> {"-M", dir.file("chain.txt")}, console);
    });
}

// Runs the program and the baseline in turn; prints the medians and the
// median of the differences of each pair.
void compare(const char* what, const std::string& text, const std::function<double()>& program_run,
             const std::function<void()>& before_each, const char* goal) {
    std::vector<double> program, baseline, difference;
    for (int i = 0; i < k_runs; ++i) {
        const double base = baseline_run(text);
        before_each();
        const double took = program_run();
        if (took < 0 || base < 0) {
            std::printf("%-52s the text never came\n", what);
            return;
        }
        program.push_back(took);
        baseline.push_back(base);
        difference.push_back(took - base);
    }
    std::printf("%-52s %8.2f ms  baseline %5.2f ms  %+8.2f ms  (goal %s)\n", what, median(program), median(baseline),
                median(difference), goal);
}

// A program directory with the program and a big file; the caller is the
// last player on the list.
struct Board {
    TempDir dir;
    BigFile file;
    explicit Board(int records) {
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        if (records > 0) {
            FakePlatform fake;
            file = make_big_file(fake, dir, records);
        }
    }
};

// The most memory the process has held at once, in KiB, from /proc: its
// own, not the bench's that it was forked from. -1 when it cannot be read.
long peak_kib_of(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    while (status >> name) {
        if (name == "VmHWM:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Peak memory of a whole visit on the line: the start (a walk of the whole
// player list to find the caller), the caller's row of the player list, and
// the main menu again, where it is read before the caller quits.
long visit_peak_kib(const TempDir& dir) {
    Pty console;
    Pty line;
    make_raw(line.slave());
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                           {{"QUORVEL_COM1", line.slave_name()}});
    long peak = -1;
    for (const auto& [prompt, keys] : std::vector<std::pair<std::string, std::string>> {
             {k_menu_prompt, "p"}, {k_menu_prompt, "y"}, {"Spacebar to continue", " "}, {k_menu_prompt, "q"},
             {k_menu_prompt, "q"}}) {
        if (line.read_until(prompt).find(prompt) == std::string::npos) return -1;
        console.drain(0);
        peak = peak_kib_of(program.pid());
        line.type(keys);
        line.read_until(keys); // the echo, so that the next prompt is a new one
    }
    if (program.wait() != 0) return -1;
    return peak;
}

// The same for a program that does nothing: sleep, read once it runs.
long idle_peak_kib() {
    Pty console;
    ProgramProcess program("/bin/sleep", {"5"}, console);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long peak = peak_kib_of(program.pid());
    program.signal(SIGKILL);
    program.wait();
    return peak;
}

// How often the wall clock can be read in one whole second, counted as a
// new file was once calibrated.
std::uint32_t whole_second_count() {
    const std::time_t start = std::time(nullptr);
    std::time_t second = start;
    while (second == start) second = std::time(nullptr);
    std::uint32_t count = 0;
    while (std::time(nullptr) == second) ++count;
    return count;
}

} // namespace

int main() {
    std::printf("exec until the text is on the pty, median of %d runs, each beside a baseline run\n", k_runs);
    {
        Board board(0);
        write_chain(board.dir, 1);
        compare("main menu, no data file yet", k_menu_prompt, [&] { return menu_run(board.dir); },
                [&] { std::filesystem::remove(board.dir.file("QUORVEL.DAT")); }, "+10 ms");
        const HeaderRecord header = record_at<HeaderRecord>(board.dir.read("QUORVEL.DAT"), 0);
        const std::uint32_t counted = whole_second_count();
        std::printf("%-52s %u, a whole second counted now: %u (%.2f of it)\n",
                    "clock polls a second stored in the new file", header.loops_per_second, counted,
                    static_cast<double>(header.loops_per_second) / counted);
    }
    for (int records : {16, 1000, 8000, 32001}) {
        Board board(records);
        write_chain(board.dir, board.file.last);
        const std::string what = "main menu, " + std::to_string(records) + " records, caller last of " +
                                 std::to_string(board.file.players);
        compare(what.c_str(), k_menu_prompt, [&] { return menu_run(board.dir); }, [] {},
                records <= 16 ? "+10 ms" : "+5 ms");
    }
    for (int records : {1000, 8000, 32001}) {
        Board board(records);
        write_chain(board.dir, board.file.waiting);
        long reads = 0;
        move_run(board.dir, &reads);
        const std::string what = "board of the caller's move, " + std::to_string(records) + " records, next to last";
        compare(what.c_str(), k_game_menu, [&] { return move_run(board.dir); }, [] {}, "none: a key typed");
        std::printf("%-52s %8ld read calls of the whole process (goal: one walk of the player list)\n", "", reads);
    }
    for (int records : {1000, 8000, 32001}) {
        Board board(records);
        write_chain(board.dir, board.file.waiting);
        const std::string what = "-M, " + std::to_string(records) + " records, caller next to last";
        compare(what.c_str(), k_notice, [&] { return notices_run(board.dir); }, [] {}, "+5 ms");
    }
    for (int records : {32001, k_highest_record}) {
        Board board(records);
        write_chain(board.dir, board.file.last);
        const long peak = visit_peak_kib(board.dir);
        std::printf("%-52s %8.2f MiB  /bin/sleep %.2f MiB  (goal 4 MiB)\n",
                    ("peak memory of a visit, " + std::to_string(records) + " records").c_str(), peak / 1024.0,
                    idle_peak_kib() / 1024.0);
    }
    return 0;
}
