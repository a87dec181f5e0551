// Program directories for end-to-end visits.
#include "support/door_setup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "game/rules.h"

namespace quorvel::testing {

// The caller is a copy: remote, com_port and security are overwritten whatever the test passed,
// and its own Caller stays as it was. The error report is in place before the door first runs.
void prepare_notice_visit(const TempDir& dir, Caller caller) {
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    caller.remote = 1;
    caller.com_port = 1;
    caller.security = 255;
    dir.write("chain.txt", chain_text(caller));
    dir.write("quorvel.er1", "\r\nMon Nov 21 11:31:54 1988\r\nError in record 3\r\n");
}

FileBuilder game_visit_file() {
    FileBuilder file;
    for (auto [number, name] : {std::pair {k_red_player, "Rita Red"}, std::pair {k_black_player, "Bert Black"}}) {
        PlayerRecord player = make_player(number, name);
        player.blink_delay = 0;
        // Both players point to the game by k_game_record, so that constant must match the record
        // the game gets from the add below, after the two players.
        player.slots[0] = k_game_record;
        file.add(player);
    }
    GameRecord game = make_game(1);
    game.red_number = k_red_player;
    game.black_number = k_black_player;
    game.started_time = 1766000000;
    checkers::set_start_position(game.board);
    file.add(game);
    return file;
}

void prepare_game_visit(const TempDir& dir) { prepare_game_visit(dir, game_visit_file()); }

// No chain.txt is written here, so a test that needs one adds it itself.
void prepare_game_visit(const TempDir& dir, const FileBuilder& file) {
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    dir.write("QUORVEL.DAT", file.bytes());
}

int run_sysop_command(const TempDir& dir, const std::string& words, std::string& output,
                      const std::string& environment) {
    // The words are left unquoted for the shell to split into arguments, and the environment
    // stands in front as NAME=value settings. The path is in single quotes and must not contain
    // one.
    const std::string command =
        environment + " " + std::string(QUORVEL_BINARY) + " " + words + " --dir '" + dir.path() + "' 2>&1";
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char chunk[512];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    const int status = pclose(pipe);
    // -1 stands for a pipe that could not be opened or a shell that did not exit normally;
    // otherwise it is the exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void expect_file_sound(const TempDir& dir) {
    std::string report;
    // The check's output is shown when it fails, and the test goes on after it.
    EXPECT_EQ(run_sysop_command(dir, "check", report), 0) << report;
}

void make_raw(int fd) {
    termios mode {};
    // The current mode is read first so that settings cfmakeraw does not touch are kept.
    tcgetattr(fd, &mode);
    cfmakeraw(&mode);
    tcsetattr(fd, TCSANOW, &mode);
}

bool strace_can_trace() {
    // Tried once per process by tracing `true`. It gives false both where strace is missing and
    // where tracing is forbidden.
    static const bool can = std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
    return can;
}

} // namespace quorvel::testing
