// The built program as a board runs it, waiting at the main menu for ten
// seconds with nothing typed: the CPU time it used meanwhile (a door that
// polled busily would use all ten).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/door_setup.h"
#include "support/pty_process.h"

namespace {

using namespace quorvel::testing;

// User and system time of a process so far, from /proc.
double cpu_seconds_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip; // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main() {
    TempDir dir;
    prepare_notice_visit(dir); // the sysop on COM1, who first sees the file-error notice
    Pty console;
    Pty line;
    make_raw(line.slave());
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                           {{"QUORVEL_COM1", line.slave_name()}});
    line.read_until("Spacebar to continue");
    line.type(" ");
    if (line.read_until("Your Selection ?").find("Your Selection ?") == std::string::npos) {
        std::printf("the main menu did not appear\n");
        return 1;
    }
    const double before = cpu_seconds_of(program.pid());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double used = cpu_seconds_of(program.pid()) - before;
    std::printf("idle main menu, 10 s:   %.3f s of CPU (target: under 0.05 s)\n", used);
    line.close_master();
    program.wait();
    return 0;
}
