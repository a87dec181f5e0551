// The sysop's tools at three sizes, each timed as a whole process beside a
// baseline run in turn with it on the same files: `cat` of what the command
// prints for export and dump, `cat` of the data file for check and repair,
// `cp -r` of the site it wrote for site (and that copy with its files synced,
// to show the syncs' own cost, and the site's files written and synced as the
// site does it, with nothing to compute: its floor). The files are made by the program's
// own code (players, games played by the rules for 20 to 80 moves,
// challenges); both write to a file of the same folder. Figures: the medians of both, the median of the ratios pair
// by pair, and for dump --json the peak memory beside the file's size.
// With a folder as argument the files made are left there, one folder a
// size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/folder_sync.h"
#include "support/big_file.h"
#include "support/visit_run.h"

namespace {

using namespace quorvel::testing;
using Clock = std::chrono::steady_clock;

constexpr int k_runs = 9;
constexpr const char* k_copy_and_sync = "--copy-and-sync";
constexpr const char* k_write_and_sync = "--write-and-sync";

struct Run {
    double ms = -1;
    long peak_kib = -1;
};

// Runs the program with its standard output into `out` (truncated) and its
// standard error thrown away.
Run run(const std::vector<std::string>& words, const std::string& out) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto began = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {};
    Run done;
    done.ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    done.peak_kib = usage.ru_maxrss;
    return done;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Size {
    const char* name;
    int players;
    int games;
};

// A program directory with a data file of the size.
struct Board {
    TempDir dir;
    PlayedFile file;
    std::string program;
    Board(const Size& size, const std::string& keep_in) {
        program = dir.file("quorvel");
        std::filesystem::create_symlink(QUORVEL_BINARY, program);
        FakePlatform fake;
        file = make_played_file(fake, dir, size.players, size.games);
        if (!keep_in.empty()) {
            std::string folder = size.name;
            std::replace(folder.begin(), folder.end(), ' ', '-');
            const std::string copy = keep_in + "/" + folder;
            std::filesystem::create_directories(copy);
            std::filesystem::copy_file(dir.file("QUORVEL.DAT"), copy + "/QUORVEL.DAT",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::string data() const { return dir.file("QUORVEL.DAT"); }
    std::vector<std::string> tool(std::vector<std::string> words) const {
        words.insert(words.begin(), program);
        words.insert(words.end(), {"--dir", dir.path()});
        return words;
    }
};

// The command and its baseline in turn, each after its `before`; the
// baseline runs first, on what the command's warm-up run left.
void compare(const std::string& what, const std::vector<std::string>& command, const std::vector<std::string>& baseline,
             const std::string& out, const char* goal, const std::function<void()>& before_command = [] {},
             const std::function<void()>& before_baseline = [] {}) {
    std::vector<double> took, base, ratio;
    long peak = 0;
    before_command();
    run(command, out); // warm-up
    for (int i = 0; i < k_runs; ++i) {
        before_baseline();
        const Run b = run(baseline, out == "/dev/null" ? out : out + ".baseline");
        before_command();
        const Run a = run(command, out);
        if (a.ms < 0 || b.ms < 0) {
            std::printf("%-52s could not be run\n", what.c_str());
            return;
        }
        took.push_back(a.ms);
        base.push_back(b.ms);
        ratio.push_back(a.ms / b.ms);
        peak = std::max(peak, a.peak_kib);
    }
    std::printf("%-52s %8.2f ms  baseline %8.2f ms  %6.2f x  peak %7.1f MiB  (goal %s)\n", what.c_str(), median(took),
                median(base), median(ratio), peak / 1024.0, goal);
}

std::string label(const Size& size, const char* what) { return std::string(size.name) + ", " + what; }

void file_tools(const Size& size, const std::string& keep_in) {
    const Board board(size, keep_in);
    const double file_mib = static_cast<double>(std::filesystem::file_size(board.data())) / 1048576.0;
    std::printf("%s: %d players, %d games, %d moves, %d records, %.2f MiB (2 x + 8 MiB: %.1f MiB)\n", size.name,
                size.players, size.games, board.file.moves, board.file.records, file_mib, 2 * file_mib + 8);
    struct Command {
        const char* label;
        std::vector<std::string> words;
        bool cat_output; // the baseline reads what the command printed, else the data file
        const char* goal;
    };
    const std::vector<Command> commands = {
        {"export, beside cat of its output", {"export"}, true, "3 x"},
        {"dump, beside cat of its output", {"dump"}, true, "3 x"},
        {"dump --json, beside cat of its output", {"dump", "--json"}, true, "3 x; peak 2 x the file + 8 MiB"},
        {"check, beside cat of the file", {"check"}, false, "3 x"},
        {"repair of a sound file, beside cat", {"repair"}, false, "3 x"},
    };
    const std::string out = board.dir.file("out.txt");
    const std::string kept = board.dir.file("kept.txt");
    for (const Command& command : commands) {
        run(board.tool(command.words), out);
        std::filesystem::copy_file(out, kept, std::filesystem::copy_options::overwrite_existing);
        compare(label(size, command.label), board.tool(command.words),
                {"/bin/cat", command.cat_output ? kept : board.data()}, out, command.goal);
    }
}

// The site beside a copy of it, and beside a copy whose files and folder
// are then synced as the site syncs its own: what the syncs alone cost.
void site(const Size& size, const std::string& keep_in, const std::string& self) {
    const Board board(size, keep_in);
    // The program holds the file's image while it writes: its peak is that
    // beside a few pages.
    std::printf("%s: %d players, %d games, %d moves, %d records, %.2f MiB\n", size.name, size.players, size.games,
                board.file.moves, board.file.records,
                static_cast<double>(std::filesystem::file_size(board.data())) / 1048576.0);
    const std::string www = board.dir.file("www");
    const std::string copy = board.dir.file("copy");
    const auto remove_site = [&] { std::filesystem::remove_all(www); };
    const auto remove_copy = [&] { std::filesystem::remove_all(copy); };
    compare(label(size, "site, beside cp -r of the site"), board.tool({"site", www}), {"/bin/cp", "-r", www, copy},
            "/dev/null", "1.5 x, memory flat in the games", remove_site, remove_copy);
    compare(label(size, "site, beside cp -r, then synced"), board.tool({"site", www}),
            {self, k_copy_and_sync, www, copy}, "/dev/null", "none: a copy made as durable", remove_site, remove_copy);
    // This process starts slower than the program (about 2 ms here: it is
    // the bench's own, started from the bench), which the floor includes.
    compare(label(size, "site, beside its files written as it does"), board.tool({"site", www}),
            {self, k_write_and_sync, www, copy}, "/dev/null", "none: the floor of its writing", remove_site,
            remove_copy);
}

// The baseline's second half: cp -r FROM TO, then every file of TO and TO
// itself synced by the site's own sync.
int copy_and_sync(const std::string& from, const std::string& to) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/cp", "cp", "-r", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || status != 0) return 1;
    return quorvel::platform::sync_files_and_folder(to, quorvel::platform::directory_entries(to)) ? 0 : 1;
}

// The floor: the files of FROM read, then written to a new folder beside
// TO and made durable as quorvel site makes its own (a few files made first
// and each synced as it is written, from 4 threads; many synced at the end,
// from 64), the folder renamed to TO and its parent synced.
int write_and_sync(const std::string& from, const std::string& to) {
    namespace platform = quorvel::platform;
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : platform::directory_entries(from)) {
        std::string content;
        if (!platform::read_file(from + "/" + name, content, std::string::npos)) return 1;
        files.emplace_back(name, std::move(content));
    }
    const std::string building = platform::make_temporary_directory(to);
    const int folder = platform::open_folder(building);
    if (folder < 0) return 1;
    const bool few = files.size() <= 256;
    bool written = true;
    {
        platform::FolderSync sync(folder, few ? 4 : 64, few);
        if (few)
            for (const auto& file : files)
                written = platform::close_file(platform::create_readable_file_in(folder, file.first)) == 0 && written;
        for (const auto& [name, content] : files) {
            const int fd =
                few ? platform::open_made_file_in(folder, name) : platform::create_readable_file_in(folder, name);
            if (fd < 0 || !platform::write_all(fd, content)) return 1;
            platform::start_writing_out(fd, 0, 0);
            sync.hand_over(fd, name);
        }
        written = sync.finish() && written;
    }
    platform::close_file(folder);
    return written && platform::move_directory_into_place(building, to) &&
                   platform::sync_directory(std::filesystem::path(to).parent_path().string()) == 0
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == k_copy_and_sync) return copy_and_sync(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == k_write_and_sync) return write_and_sync(argv[2], argv[3]);
    const std::string keep_in = argc > 1 ? argv[1] : "";
    std::printf("whole processes, median of %d runs, each beside a baseline run in turn with it\n", k_runs);
    for (const Size& size : {Size {"small", 100, 10}, Size {"medium", 2000, 400}, Size {"large", 17000, 1950}})
        file_tools(size, keep_in);
    for (const Size& size : {Size {"site small", 100, 10}, Size {"site medium", 1000, 400},
                             Size {"site large", 1000, 4000}, Size {"site of many players", 30000, 60}})
        site(size, keep_in, std::filesystem::canonical("/proc/self/exe"));
    return 0;
}
