// ptys and child processes for the end-to-end tests.
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace quorvel::testing {

// Gives a test its pty pairs and runs a program on one of them as a child process. What arrives at
// a master gathers in received_, which is never cleared, so each search covers the pty's whole
// past. ProgramProcess makes the console's slave the child's controlling terminal and standard
// streams, and wait collects its end once and keeps the result. The Pty must still hold its slave
// open when the process is started.
Pty::Pty(int rows, int columns) {
    winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    slave_name_ = name;
    // Keeps both descriptors from leaking into programs started later, which would hold the pty
    // open. The copies that dup2 makes for the child do not carry the flag.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
    close_slave();
    close_master();
}

// The -1 makes a second call harmless, so a test may close a side early and leave the rest to the
// destructor.
void Pty::close_slave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
}

void Pty::close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void Pty::type(const std::string& keys) {
    for (char key : keys) {
        if (::write(master_, &key, 1) != 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

const std::string& Pty::read_until(const std::string& wanted, int timeout_ms) {
    read_for(timeout_ms, &wanted);
    return received_;
}

const std::string& Pty::drain(int timeout_ms) {
    read_for(timeout_ms, nullptr);
    return received_;
}

// Text that is already in received_ ends the loop before anything is read. With no text given, it
// reads until the time is up or the master has nothing more to give.
void Pty::read_for(int timeout_ms, const std::string* wanted) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!wanted || received_.find(*wanted) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd {master_, POLLIN, 0}; // with no time left, what is there already is still read
        if (poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) break;
        char chunk[4096];
        ssize_t got = ::read(master_, chunk, sizeof chunk);
        if (got <= 0) break;
        received_.append(chunk, static_cast<std::size_t>(got));
    }
}

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& arguments,
                               Pty& console, const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& prefix) {
    // The prefix goes in front, so its first word becomes the command that is run: prefix nice,
    // program quorvel and argument chain.txt give nice quorvel chain.txt.
    std::vector<std::string> command = prefix;
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only a session leader without a terminal can take one as its controlling terminal, so
        // setsid must come before the ioctl.
        setsid();
        int slave = console.slave();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        // The pointers lead into the strings of command, which must stay unchanged until execvp;
        // the list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
        // from the test process, and the parent sees exit code 127.
        _exit(127);
    }
}

// A child not yet collected is killed and then waited for, so that no zombie remains. Once wait
// has its status the pid may belong to another process, so it is left alone.
ProgramProcess::~ProgramProcess() {
    if (status_ == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Asks every 10 ms without blocking, and at least once even with a timeout of 0. Later calls
// return the stored status. An end by signal gives 128 plus its number, so SIGKILL gives 137; exit
// codes run from 0 to 255 and cannot be mistaken for the -1 of a timeout.
int ProgramProcess::wait(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (status_ == -1) {
        int status = 0;
        rusage usage {};
        // wait4 is used because it also reports the child's resource usage, from which the peak
        // memory comes.
        pid_t done = wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            peak_kib_ = usage.ru_maxrss;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void ProgramProcess::signal(int number) { kill(pid_, number); }

// Line speeds and the other control characters are left out, so a change in those does not show in
// a comparison.
std::string terminal_mode(int fd) {
    termios mode {};
    tcgetattr(fd, &mode);
    char text[128];
    std::snprintf(text, sizeof text, "i%x o%x c%x l%x min%d time%d", mode.c_iflag, mode.c_oflag, mode.c_cflag,
                  mode.c_lflag, mode.c_cc[VMIN], mode.c_cc[VTIME]);
    return text;
}

} // namespace quorvel::testing
