// The recipes of the sysop's guide (docs/sysop.md), taken from the guide as
// it stands and run with the test's own directories, user and group: make
// install and a visit from the installed files, the door command for each
// board, the shared data directory, the log-on notices and the backup.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "datafile/data_file_fixture.h"
#include "support/guide_text.h"
#include "support/line_visit.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Runs a shell command; its exit code and what it printed.
int shell(const std::string& line, std::string* output = nullptr) {
    // Errors go into the same pipe, so a failing command's message reaches the test's output. In a
    // line such as "cd / && entry" the redirection belongs to the last command, the entry.
    FILE* pipe = popen((line + " 2>&1").c_str(), "r");
    // -1 lies outside the exit codes 0 to 255, so it can't be taken for a command's own code. It
    // stands for a shell that didn't start and, below, for one ended by a signal.
    if (!pipe) return -1;
    std::string got;
    char chunk[4096];
    while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) got.append(chunk, n);
    // pclose waits for the shell and returns a status in waitpid's form; the exit code has to be
    // taken out with the macros.
    int status = pclose(pipe);
    if (output) *output = got;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A board's machine laid out as the guide lays it out, under one temporary
// directory: the program's directory, the data directory, the door command
// and a node directory.
class SysopGuide : public ::testing::Test {
protected:
    void SetUp() override {
        // The test with different node users runs the door as users who don't own this directory.
        // They need search permission here to reach the program, the door file and the data.
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(root.file("bin"));
        fs::create_directories(node());
        // Maps the guide's paths to those under root, and is applied to each of its commands
        // before they run. The data directory is named here but not made, because one test makes
        // it with the guide's own install command. A test that changes an entry must do so before
        // it calls write_door_command() or words_of().
        names = {{"/usr/local/bin/quorvel-door", door_command()},
                 {"/usr/local/lib/quorvel", root.file("lib/quorvel")},
                 {"/var/games/quorvel", data()},
                 {"/var/backups", root.file("backups")},
                 {"NODEDIR", node()}};
    }

    // The program's directory as make install fills it, without the build;
    // a copy of the program, so that other users need no way into the build.
    void lay_out_program() {
        fs::create_directories(root.file("lib/quorvel"));
        // copy_file throws when the target exists, so a test can call this function once.
        fs::copy_file(QUORVEL_BINARY, root.file("lib/quorvel/quorvel"));
        for (const auto& entry : fs::directory_iterator(QUORVEL_DATA_DIR))
            fs::copy_file(entry.path(), root.file("lib/quorvel/" + entry.path().filename().string()));
        // An old bulletin: only new players see it.
        fs::last_write_time(root.file("lib/quorvel/QUORVEL.MSG"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    }

    // The guide's door command, with standard I/O when the guide says to
    // remove the # before it.
    void write_door_command(bool stdio) {
        // Replacing the guide's paths in the script is what makes the door command start the
        // program under root and use the data directory there, not the machine's own.
        std::string script = replaced(fenced_block("# /usr/local/bin/quorvel-door"), names);
        if (stdio) script = replaced(script, {{"#export QUORVEL_LINE=stdio", "export QUORVEL_LINE=stdio"}});
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before it is made executable and started.
        std::ofstream(door_command()) << script;
        fs::permissions(door_command(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    }

    // The guide's line that starts with `start`, as a command and its arguments.
    std::vector<std::string> words_of(const std::string& start) {
        // Paths are replaced first and the line is then split at white space, with no regard for
        // quotes. "/usr/local/bin/quorvel-door NODEDIR/door32.sys" becomes two words, the script
        // under root/bin and the door file under root/node1. Callers that start the script through
        // ProgramProcess erase the first word, since the program is passed separately.
        std::istringstream in(replaced(command(start), names));
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        return words;
    }

    std::string door_command() const { return root.file("bin/quorvel-door"); }
    std::string data() const { return root.file("data"); }
    std::string node() const { return root.file("node1"); }

    TempDir root;
    std::map<std::string, std::string> names;
};

// A new caller on the console's pty: past the sample bulletin to the main
// menu, Q, and yes to staying on the list.
void visit_and_quit(Pty& caller, ProgramProcess& program, int* exit_code, std::string* seen = nullptr) {
    // Each key is typed after its prompt has been read, so that it answers the screen it is meant
    // for.
    caller.read_until("Spacebar to continue");
    caller.type(" ");
    caller.read_until("Your Selection ?");
    // Taken before Q is typed, so that the text ends with the main menu and a Screen fed with it
    // shows the menu, not the farewell.
    if (seen) *seen = caller.received();
    caller.type("q");
    caller.read_until("remain");
    caller.type("y");
    *exit_code = program.wait();
}

// A caller's telnet client on a TCP connection to this machine.
class TelnetCaller {
public:
    // Calls again while nothing listens on the port yet, up to 10 seconds.
    explicit TelnetCaller(int port) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The steady clock keeps the limit at 10 seconds even if the machine's time is set
        // meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            // A refused connection means that nothing listens yet and is worth another try; other
            // errors end the attempts at once. The constructor reports no failure itself, so tests
            // ask connected().
            if (connected_ || errno != ECONNREFUSED || std::chrono::steady_clock::now() >= deadline) return;
            // The state of a socket after a failed connect is not defined by POSIX, so each try
            // gets a new one.
            close();
            usleep(20 * 1000);
        }
    }
    // The object owns its descriptor. A copy would close the same number a second time, which is
    // why callers are handed on by reference.
    ~TelnetCaller() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        // Makes a second close(), such as the destructor's after an earlier one, do nothing.
        fd_ = -1;
    }
    bool connected() const { return connected_; }

    // Reads until the door's data holds `text` after what was waited for
    // before, or the time is up.
    bool wait_for(const std::string& text, int timeout_ms = 15000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        // The search runs over all data received so far, so a text split between two reads is
        // still found. It starts at seen_, so that a prompt matched earlier can't satisfy a later
        // wait.
        while (data().find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pollfd ready {fd_, POLLIN, 0};
            // Waking at least every 100 ms lets the loop check the deadline while the door is
            // silent.
            if (poll(&ready, 1, 100) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            // The other end has closed or the read failed. The text can't have been missed, since
            // the loop's condition looks at the data after each read.
            if (n <= 0) return false;
            received_.append(chunk, static_cast<std::size_t>(n));
        }
        // Moves past the match: if "remain" is found at position 3, its 6 characters put seen_ at
        // 9, and the next wait starts there.
        seen_ = data().find(text, seen_) + text.size();
        return true;
    }
    // Reads until the other end closes the connection, or the time is up.
    bool wait_for_close(int timeout_ms = 15000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready {fd_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            // The end of the stream and a read error, such as a reset connection, both count as
            // closed. The function returns false just when the time runs out.
            if (n <= 0) return true;
            // What arrives before the close is kept, so data() can still show it in a failure
            // message.
            received_.append(chunk, static_cast<std::size_t>(n));
        }
        return false;
    }
    // Bytes in one write, as a client sends its negotiation.
    void send(const std::string& bytes) {
        // A failed write is not reported from here; the test has to notice it through what it
        // waits for next.
        if (::write(fd_, bytes.data(), bytes.size()) < 0) return;
    }
    void type(const std::string& keys) {
        for (char key : keys) {
            if (::write(fd_, &key, 1) != 1) return;
            // The pause spaces the keys out as typing does, where a single write would hand them
            // over together.
            usleep(20 * 1000);
        }
    }
    // Decodes the whole of received_ at each call, so a telnet command split between two reads is
    // joined again before it is interpreted.
    std::string data() const { return telnet_data(received_); }

private:
    int fd_ = -1;
    bool connected_ = false;
    // The raw bytes from the socket, telnet commands included.
    std::string received_;
    // A position in what data() returns, not in received_, which also holds the telnet commands.
    std::size_t seen_ = 0;
};

// A listening socket on a free port of the loopback address.
int listen_locally(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, which asks the system for a free one; getsockname then
    // tells which it chose.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Once the socket listens, the system completes connections by itself. A test can therefore
    // connect first and call accept afterwards in the same thread.
    listen(fd, 4);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // The descriptor passes to the caller, who has to close it.
    return fd;
}

// The new caller's visit: the bulletin, the main menu, Q and staying listed.
bool visit_and_quit(TelnetCaller& caller) {
    // Stops at the first prompt that doesn't come, so that no key goes to a wrong screen. True
    // means that the last key was handed to type(), not that the door has ended; for that, callers
    // wait for the program or for the close.
    if (!caller.wait_for("Spacebar to continue")) return false;
    caller.type(" ");
    if (!caller.wait_for("Your Selection ?")) return false;
    caller.type("q");
    if (!caller.wait_for("remain")) return false;
    caller.type("y");
    return true;
}

PlayerRecord player_in(const std::string& data_file, int record_number) {
    PlayerRecord player {};
    std::string bytes = read_file(data_file);
    // Records are of one size and counted from 0, so record 1 starts k_record_size bytes into the
    // file. The tests here find the first player at record 1.
    std::size_t at = static_cast<std::size_t>(record_number) * k_record_size;
    // If the file is too short for the record, the player stays zeroed, and the comparison with
    // the expected user number fails instead of reading past the end.
    if (bytes.size() >= at + sizeof player) std::memcpy(&player, bytes.data() + at, sizeof player);
    return player;
}

TEST_F(SysopGuide, MakeInstallThenAVisitFromTheInstalledFilesThenUninstall) {
    const std::string stage = root.file("stage");
    fs::create_directory(stage);
    const std::string source = QUORVEL_SOURCE_DIR;
    const std::string build = fs::path(QUORVEL_BINARY).parent_path().string();
    // The guide's make, run in the source tree on the tests' own build.
    const std::string make = "make -s -C " + source + " BUILD=" + build + " ";
    // Besides the stage directory, the make call gains the source tree and the build directory, so
    // the guide's line runs from any working directory.
    std::string install = replaced(command("make install DESTDIR="), {{"/tmp/stage", stage}, {"make ", make}});
    std::string output;
    ASSERT_EQ(shell(install, &output), 0) << output;
    for (const char* file : {"usr/lib/quorvel/quorvel", "usr/lib/quorvel/QUORINFO.HLP", "usr/lib/quorvel/QUORSYSP.HLP",
                             "usr/lib/quorvel/QUORVEL.MSG", "usr/lib/quorvel/RECOVER.TXT",
                             "usr/share/man/man6/quorvel.6", "usr/share/doc/quorvel/sysop.md"})
        EXPECT_TRUE(fs::is_regular_file(stage + "/" + file)) << file;
    EXPECT_EQ(read_file(stage + "/usr/share/doc/quorvel/sysop.md"), guide());
    // Stripped: no symbol table and no debugging sections.
    const std::string program = read_file(stage + "/usr/lib/quorvel/quorvel");
    // An ELF file holds its sections' names as plain text, so a name missing from the bytes means
    // that there is no such section.
    EXPECT_EQ(program.find(".symtab"), std::string::npos);
    EXPECT_EQ(program.find(".debug_info"), std::string::npos);
    // The build it runs is the program's alone, not the tests'.
    ASSERT_EQ(shell(replaced(install, {{" install ", " -n install "}}), &output), 0) << output;
    // The -n above makes make print its commands without running them. The newline at the end of
    // the expected text shows that no further target follows quorvel.
    EXPECT_NE(output.find("cmake --build " + build + " --target quorvel\n"), std::string::npos) << output;

    // The door command run against the installed program, with the data
    // directory of its own; the sample bulletin and the help come from
    // beside the program.
    names["/usr/local/lib/quorvel"] = stage + "/usr/lib/quorvel";
    fs::create_directory(data());
    // Written after the entry in names was changed, since the script takes the program's path from
    // there.
    write_door_command(false);
    {
        Pty console;
        std::vector<std::string> arguments = words_of("/usr/local/bin/quorvel-door NODEDIR/door32.sys");
        arguments.erase(arguments.begin());
        // A local visit: the sysop at the console, comm type 0.
        std::ofstream(node() + "/door32.sys")
            << "0\r\n0\r\n0\r\nMystic BBS 1.12 A48\r\n27\r\nBob Jones\r\nBobby\r\n255\r\n60\r\n1\r\n2\r\n";
        ProgramProcess program(door_command(), arguments, console);
        console.read_until("Spacebar to continue");
        EXPECT_NE(console.received().find("Welcome to Quorvel"), std::string::npos) << "the sample bulletin";
        console.type(" ");
        console.read_until("Your Selection ?");
        console.type("ii");
        EXPECT_NE(console.read_until("QUORVEL: CHECKERS BY MAIL").find("QUORVEL: CHECKERS BY MAIL"),
                  std::string::npos)
            << "the help file beside the program";
        console.read_until("Q to quit");
        console.type("qqq");
        console.read_until("remain");
        console.type("y");
        EXPECT_EQ(program.wait(), 0);
    }
    // 27 is the fifth line of the door32.sys written above, so the record belongs to the caller
    // whom the door file names.
    EXPECT_EQ(player_in(data() + "/QUORVEL.DAT", 1).user_number, 27);

    std::string page;
    // The fixed width keeps the line breaks the same on each machine, so the phrases looked for
    // below aren't split differently. Warnings go to the error output, which shell() joins to the
    // page; the search for "warning" relies on that.
    EXPECT_EQ(shell("MANWIDTH=80 man --warnings -l " + stage + "/usr/share/man/man6/quorvel.6", &page), 0) << page;
    EXPECT_NE(page.find("quorvel - play-by-mail checkers door for bulletin boards"), std::string::npos) << page;
    EXPECT_NE(page.find("QUORVEL_SYSOP_LEVEL"), std::string::npos);
    EXPECT_EQ(page.find("warning"), std::string::npos) << page;
    // The paths of this PREFIX, /usr.
    EXPECT_NE(page.find("/usr/lib/quorvel/"), std::string::npos) << page;
    EXPECT_NE(page.find("/usr/share/doc/quorvel/sysop.md"), std::string::npos) << page;
    EXPECT_EQ(page.find("PREFIX"), std::string::npos) << page;
    EXPECT_EQ(page.find("/usr/local"), std::string::npos) << page;

    // Just the target's name changes, so the uninstall works on the same DESTDIR and build as the
    // install did.
    std::string uninstall = replaced(install, {{" install ", " uninstall "}});
    ASSERT_EQ(shell(uninstall, &output), 0) << output;
    EXPECT_TRUE(fs::is_directory(stage));
    EXPECT_TRUE(fs::is_empty(stage)) << "make uninstall leaves the tree empty";
    // The data directory lies outside the stage, and the file made by the visit has to outlive the
    // program's removal.
    EXPECT_TRUE(fs::exists(data() + "/QUORVEL.DAT")) << "the data is the sysop's";
}

TEST_F(SysopGuide, BoardsThatGiveTheDoorStandardIO) {
    struct Case {
        const char* board;
        const char* fixture;   // under tests/main/door_files
        const char* command;   // the guide's line for the board
        int user_number;
        const char* shown;     // the name on row 2
    };
    const Case cases[] = {
        {"Synchronet", "synchronet/door32.sys", "/usr/local/bin/quorvel-door NODEDIR/door32.sys", 12, "Ann"},
        {"ENiGMA", "enigma/door32.sys", "/usr/local/bin/quorvel-door NODEDIR/door32.sys", 3, "Cy Young"},
        {"WWIV 5", "wwiv/chain.txt", "/usr/local/bin/quorvel-door NODEDIR/chain.txt", 4, "Ed"},
    };
    lay_out_program();
    fs::create_directory(data());
    write_door_command(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        // Without the old file each board's caller is new again: the bulletin is shown, as
        // visit_and_quit() expects, and the player becomes record 1.
        fs::remove(data() + "/QUORVEL.DAT");
        const std::string name = fs::path(c.fixture).filename().string();
        std::ofstream(node() + "/" + name)
            << read_file(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/" + c.fixture);
        std::vector<std::string> arguments = words_of(c.command);
        arguments.erase(arguments.begin());
        // The door runs in standard I/O mode here, so the pty plays the caller's line and not a
        // sysop's console.
        Pty caller; // the door's standard input and output
        ProgramProcess program(door_command(), arguments, caller);
        int exit_code = -1;
        std::string seen;
        visit_and_quit(caller, program, &exit_code, &seen);
        EXPECT_EQ(exit_code, 0);
        Screen screen(25, 80);
        screen.feed(seen);
        // The screen is built from the text up to the main menu, so row 2 is the menu's.
        EXPECT_EQ(screen.row(2).find(c.shown) != std::string::npos, true) << screen.dump();
        EXPECT_EQ(screen.row(25), "") << "no local console: the caller is on standard I/O";
        PlayerRecord player = player_in(data() + "/QUORVEL.DAT", 1);
        EXPECT_EQ(player.user_number, c.user_number);
        struct stat info {};
        ASSERT_EQ(stat((data() + "/QUORVEL.DAT").c_str(), &info), 0);
        // The mask leaves out the file type. A file created with 0666 under umask 002 ends as
        // 0664, while umask 022 would give 0644 and shut the group out from writing.
        EXPECT_EQ(info.st_mode & 0777, 0664u) << "made under umask 002";
    }
}

TEST_F(SysopGuide, BoardsThatPassTheCallersSocketByHandle) {
    struct Case {
        const char* board;
        const char* fixture;
        int user_number;
        const char* shown;
    };
    const Case cases[] = {
        {"Mystic", "mystic/door32.sys", 27, "Bobby"},
        {"Synchronet", "synchronet/door32.sys", 12, "Ann"},
    };
    lay_out_program();
    fs::create_directory(data());
    write_door_command(false);
    std::vector<std::string> arguments = words_of("/usr/local/bin/quorvel-door NODEDIR/door32.sys");
    arguments.erase(arguments.begin());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        fs::remove(data() + "/QUORVEL.DAT");
        int port = 0;
        const int listener = listen_locally(port);
        TelnetCaller caller(port);
        ASSERT_TRUE(caller.connected());
        // accept gives a descriptor without the close-on-exec flag, unlike the listener and the
        // client's socket, so this one stays open across the start of the door.
        const int accepted = accept(listener, nullptr, nullptr); // inherited by the door
        ::close(listener);
        ASSERT_GE(accepted, 0);
        // The board's door32.sys names the socket it accepted.
        std::string door32 = read_file(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/" + c.fixture);
        // Puts the socket's number in place of the second line and keeps the rest. With socket 7,
        // "2\r\n0\r\n..." is cut after the first newline, gets "7\r" and goes on from the second
        // newline, which gives "2\r\n7\r\n...".
        door32 = door32.substr(0, door32.find('\n') + 1) + std::to_string(accepted) + "\r" +
                 door32.substr(door32.find('\n', door32.find('\n') + 1));
        std::ofstream(node() + "/door32.sys") << door32;
        Pty console;
        // The program has to be started before the test closes its own copy of the socket, for the
        // door inherits it by number. After that close the test no longer keeps the door's end of
        // the connection open.
        ProgramProcess program(door_command(), arguments, console);
        ::close(accepted);

        // The caller plays first and the wait comes afterwards, because the door ends only when
        // its prompts have been answered.
        EXPECT_TRUE(visit_and_quit(caller)) << caller.data();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_NE(caller.data().find(c.shown), std::string::npos) << "the name on row 2";
        EXPECT_EQ(player_in(data() + "/QUORVEL.DAT", 1).user_number, c.user_number) << "the caller's record";
    }
}

TEST_F(SysopGuide, ATelnetClientsWindowComesBeforeTheDefaultSize) {
    lay_out_program();
    fs::create_directory(data());
    write_door_command(false);
    std::vector<std::string> arguments = words_of("/usr/local/bin/quorvel-door NODEDIR/door32.sys");
    arguments.erase(arguments.begin());
    // A width one column too small must be refused with exit code 1, and a larger window must be
    // accepted. Each size is sent as a zero byte and a low byte, so 79 x 24 goes out as 0, 79, 0,
    // 24; sizes used here must stay below 255.
    const struct {
        int columns, rows, exit_code;
    } cases[] = {{79, 24, 1}, {100, 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        fs::remove(data() + "/QUORVEL.DAT");
        int port = 0;
        const int listener = listen_locally(port);
        TelnetCaller caller(port);
        const int accepted = accept(listener, nullptr, nullptr);
        ::close(listener);
        std::string door32 = read_file(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/mystic/door32.sys");
        door32 = door32.substr(0, door32.find('\n') + 1) + std::to_string(accepted) + "\r" +
                 door32.substr(door32.find('\n', door32.find('\n') + 1));
        std::ofstream(node() + "/door32.sys") << door32;
        // WILL NAWS and the window, as a client says them on connecting.
        caller.send(std::string("\xff\xfb\x1f\xff\xfa\x1f", 6) + '\0' + static_cast<char>(c.columns) + '\0' +
                    static_cast<char>(c.rows) + "\xff\xf0");
        Pty console;
        ProgramProcess program(door_command(), arguments, console);
        ::close(accepted);
        // A refused caller gets no bulletin or menu, so there is a message to wait for but no key
        // to type.
        if (c.exit_code == 1) {
            EXPECT_TRUE(caller.wait_for("A 24 x 80 ANSI display is required!")) << caller.data();
        } else {
            EXPECT_TRUE(visit_and_quit(caller)) << caller.data();
        }
        EXPECT_EQ(program.wait(), c.exit_code);
    }
}

TEST_F(SysopGuide, ABoardOfOneOnSocat) {
    lay_out_program();
    fs::create_directory(data());
    write_door_command(false);
    std::ofstream(data() + "/door32.sys") << fenced_block("\nsocat\n");
    int port = 0;
    ::close(listen_locally(port)); // a port that is free now
    // The guide's fixed port gives way to the free one, so the test doesn't collide with something
    // that already listens on 2323.
    const std::string listen = replaced(replaced(command("socat TCP-LISTEN:2323"), names),
                                        {{"TCP-LISTEN:2323", "TCP-LISTEN:" + std::to_string(port)}});
    Pty console;
    // exec puts socat in the shell's place, so the signal sent later reaches socat itself and not
    // a shell in front of it.
    ProgramProcess socat("/bin/sh", {"-c", "exec " + listen}, console);

    // socat may not listen yet; the constructor tries again while the connection is refused.
    TelnetCaller first(port);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(first.wait_for("Spacebar to continue")) << first.data();
    first.type(" ");
    ASSERT_TRUE(first.wait_for("Your Selection ?"));
    EXPECT_EQ(first.data().find("Sysop functions"), std::string::npos) << "a guest is not the sysop";
    // The next call while the first caller plays.
    TelnetCaller second(port);
    ASSERT_TRUE(second.connected());
    // The first caller is still at the main menu, which is what makes the second call meet a game
    // in use. The first may type Q only after this check.
    EXPECT_TRUE(second.wait_for("being played on another node", 20000)) << second.data();
    first.type("q");
    EXPECT_TRUE(first.wait_for("remain"));
    first.type("y");
    // The data file is read after the close, when the first caller's visit is over.
    EXPECT_TRUE(first.wait_for_close()) << "the door ends the call";
    socat.signal(SIGTERM);
    socat.wait();
    PlayerRecord guest = player_in(data() + "/QUORVEL.DAT", 1);
    EXPECT_EQ(guest.user_number, 100);
    EXPECT_STREQ(guest.name, "Guest");

    // A caller of his own: his door file, made as the guide makes it, on a
    // port of his own.
    std::string output;
    ASSERT_EQ(shell(replaced(command("mkdir -p /var/games/quorvel/ann"), names), &output), 0) << output;
    ::close(listen_locally(port));
    const std::string own = replaced(replaced(command("socat TCP-LISTEN:2324"), names),
                                     {{"TCP-LISTEN:2324", "TCP-LISTEN:" + std::to_string(port)}});
    ProgramProcess ann_socat("/bin/sh", {"-c", "exec " + own}, console);
    TelnetCaller ann(port);
    ASSERT_TRUE(ann.connected());
    EXPECT_TRUE(visit_and_quit(ann)) << ann.data();
    EXPECT_TRUE(ann.wait_for_close());
    ann_socat.signal(SIGTERM);
    ann_socat.wait();
    // The data file is kept from the first part of the test, so Ann follows Guest and becomes
    // record 2.
    PlayerRecord own_player = player_in(data() + "/QUORVEL.DAT", 2);
    EXPECT_EQ(own_player.user_number, 101);
    EXPECT_STREQ(own_player.name, "Ann");
}

TEST_F(SysopGuide, OneDataDirectoryForNodesThatRunAsDifferentUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to run the nodes as other users";
    // The guide's group and users, by number: nobody needs them by name.
    const std::string group = "40915", first = "40916", second = "40917";
    // The test already runs as the superuser, so sudo is dropped, and the group is given by number
    // because a group named bbs need not exist on the machine.
    std::string line = replaced(command("sudo install -d -g bbs"), {{"sudo ", ""}, {"-g bbs", "-g " + group}});
    std::string output;
    ASSERT_EQ(shell(replaced(line, names), &output), 0) << output;
    struct stat info {};
    ASSERT_EQ(stat(data().c_str(), &info), 0);
    // 03775 is 02000 for the inherited group, 01000 for the sticky bit and 0775 for the access
    // rights. The mask has to be 07777, since 0777 would drop the first two.
    EXPECT_EQ(info.st_mode & 07777, 03775u) << "group-writable, the group inherited, sticky";

    lay_out_program();
    write_door_command(true);
    std::ofstream(node() + "/door32.sys")
        << read_file(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/synchronet/door32.sys");
    auto as_user = [&](const std::string& user) {
        // Each user's main group is a number of his own, and the shared group is given just as a
        // supplementary one. A new file therefore gets the shared group from the directory and not
        // from the process that makes it.
        return std::vector<std::string> {"setpriv", "--reuid=" + user, "--regid=" + user, "--groups=" + group, "--"};
    };
    std::vector<std::string> arguments = words_of("/usr/local/bin/quorvel-door NODEDIR/door32.sys");
    arguments.erase(arguments.begin());
    // The order matters: the first user's visit creates the data file, and the second user then
    // has to open a file that he doesn't own. The file is not removed in between.
    for (const std::string& user : {first, second}) {
        SCOPED_TRACE("node user " + user);
        Pty caller;
        ProgramProcess program(door_command(), arguments, caller, {}, as_user(user));
        int exit_code = -1;
        if (user == first) {
            visit_and_quit(caller, program, &exit_code);
        } else {
            caller.read_until("Your Selection ?"); // no bulletin: the caller is known
            caller.type("q");
            exit_code = program.wait();
        }
        EXPECT_EQ(exit_code, 0) << caller.received();
    }
    ASSERT_EQ(stat((data() + "/QUORVEL.DAT").c_str(), &info), 0);
    // 40915 is expected here; without the inherited group the file would carry 40916, the first
    // user's own group.
    EXPECT_EQ(info.st_gid, static_cast<gid_t>(std::stoi(group))) << "the directory's group";

    // A file made without umask 002: the next node's user is told so.
    fs::permissions(data() + "/QUORVEL.DAT", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
    Pty caller;
    ProgramProcess program(door_command(), arguments, caller, {}, as_user(second));
    // The file now has mode 0644 and belongs to the first user. The second is in its group and may
    // read but not write, and the door needs both.
    EXPECT_EQ(program.wait(), 255);
    caller.drain();
    EXPECT_NE(caller.received().find("Data file " + data() + "/QUORVEL.DAT can't be opened for reading and writing: "
                                     "Permission denied"),
              std::string::npos)
        << caller.received();

    // Mended as the guide says, the file serves that node again.
    line = replaced(command("sudo chgrp bbs"), {{"sudo ", ""}, {"chgrp bbs", "chgrp " + group}});
    ASSERT_EQ(shell(replaced(line, names), &output), 0) << output;
    // A new pty, so that the text waited for can't come from the refused start.
    Pty again;
    ProgramProcess mended(door_command(), arguments, again, {}, as_user(second));
    again.read_until("Your Selection ?");
    again.type("q");
    EXPECT_EQ(mended.wait(), 0) << again.received();
}

TEST_F(SysopGuide, TheLogOnNoticesThroughTheDoorCommand) {
    lay_out_program();
    fs::create_directory(data());
    write_door_command(false);
    FileBuilder file;
    PlayerRecord bobby = make_player(27, "Bobby");
    // The 2 refers to the record added second, the challenge from Ed, with Bobby's own record
    // before it. The order of the add calls below must match.
    bobby.slots[0] = k_challenge_mark | 2;
    file.add(bobby);
    file.add(make_challenge(4, "Ed", 27, "Bobby", 0));
    std::ofstream(data() + "/QUORVEL.DAT", std::ios::binary) << file.bytes();
    std::ofstream(node() + "/door32.sys")
        << read_file(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/mystic/door32.sys");

    std::vector<std::string> arguments = words_of("/usr/local/bin/quorvel-door -M NODEDIR/door32.sys");
    // Drops the script's own name; -M stays as the first argument and the door file follows it.
    arguments.erase(arguments.begin());
    Pty console;
    ProgramProcess program(door_command(), arguments, console);
    // No key is typed: with -M the program shows its notices and ends by itself.
    EXPECT_EQ(program.wait(), 0);
    console.drain();
    EXPECT_NE(console.received().find("Ed has challenged you to a game of Quorvel"), std::string::npos)
        << console.received();
    // Compared byte for byte with what the test wrote, so a change to any field would be noticed.
    EXPECT_EQ(read_file(data() + "/QUORVEL.DAT"), file.bytes()) << "nothing is written";
}

TEST_F(SysopGuide, TheCronLinesWriteTheSiteFromTheInstalledLayout) {
    lay_out_program();
    fs::create_directory(data());
    fs::create_directories(root.file("www"));
    FileBuilder file;
    file.add(make_player(27, "Bobby"));
    std::ofstream(data() + "/QUORVEL.DAT", std::ios::binary) << file.bytes();
    // Only www is made beforehand; the checkers directory below it is left to the command.
    names["/var/www/html/checkers"] = root.file("www/checkers");
    for (const char* line : {"* * * * *  /usr/local/lib/quorvel/quorvel site", "5 0 * * *  /usr/local/lib/quorvel/quorvel site"}) {
        SCOPED_TRACE(line);
        std::string entry = replaced(command(line), names);
        // Each pass cuts one cron field and the blanks behind it. "5 0 * * *  /x site" becomes "0
        // * * *  /x site", and after the fifth pass "/x site" is left, with both blanks before the
        // command gone.
        for (int field = 0; field < 5; ++field) entry = entry.substr(entry.find_first_not_of(' ', entry.find(' ')));
        std::string output;
        // Run from /, so a path that depended on the source tree or the test's working directory
        // would fail.
        EXPECT_EQ(shell("cd / && " + entry, &output), 0) << entry << "\n" << output;
        EXPECT_TRUE(contains(read_file(root.file("www/checkers/index.html")), "Bobby"));
    }
}

TEST_F(SysopGuide, TheBackupRunsWhileTheCallerPlaysAndCopiesTheWholeFile) {
    lay_out_program();
    fs::create_directory(data());
    fs::create_directory(root.file("backups"));
    write_door_command(true);
    std::ofstream(node() + "/door32.sys")
        << read_file(std::string(QUORVEL_SOURCE_DIR) + "/tests/main/door_files/synchronet/door32.sys");
    std::vector<std::string> arguments = words_of("/usr/local/bin/quorvel-door NODEDIR/door32.sys");
    arguments.erase(arguments.begin());
    Pty caller;
    ProgramProcess program(door_command(), arguments, caller);
    caller.read_until("Spacebar to continue");
    caller.type(" ");
    caller.read_until("Your Selection ?");

    // The guide's line and its cron line, run while the caller plays: each
    // ends at once with the whole file, the visit's new player in it.
    const std::string cron = replaced(command("15 4 * * *"), names);
    std::istringstream fields(cron);
    std::string field;
    // Extraction skips blanks of any number, so five reads consume the schedule's fields. The rest
    // of the line is the command; the blanks left before it mean nothing to the shell.
    for (int i = 0; i < 5; ++i) fields >> field;
    std::string cron_command;
    std::getline(fields, cron_command);
    for (const std::string& line : {replaced(command("/usr/local/lib/quorvel/quorvel backup"), names), cron_command}) {
        SCOPED_TRACE(line);
        // Both commands write the same file. Without the removal the second could pass on the copy
        // that the first one left.
        fs::remove(root.file("backups/quorvel.DAT"));
        std::string output;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(shell(line, &output), 0) << output;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "it did not wait for the visit";
        EXPECT_EQ(read_file(root.file("backups/quorvel.DAT")), read_file(data() + "/QUORVEL.DAT"));
        // 12 is the user number in the door file of the visit still going on, so the copy already
        // holds a player added during it.
        EXPECT_EQ(player_in(root.file("backups/quorvel.DAT"), 1).user_number, 12) << "the visit's player is in it";
    }
    // The visit ends after both backups have run; ending it earlier would leave nothing for them
    // to run beside.
    caller.type("q");
    caller.read_until("remain");
    caller.type("y");
    EXPECT_EQ(program.wait(), 0);
}

} // namespace
} // namespace quorvel
