// Scripted visits of the built program.
#include "support/scripted_visit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel::testing {

namespace {

// Waits (a second at most) until the program sleeps in poll, as it does
// only while it waits for a key, every action before it ended.
void await_key_wait(int pid) {
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(wchan);
        std::string where;
        in >> where;
        if (where == "do_sys_poll") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

Outcome play(const TempDir& dir, const Visitor& visitor, int kill_at, bool keep_files,
             const std::string& program_directory) {
    Caller caller;
    caller.user_number = visitor.user_number;
    caller.name = visitor.name;
    caller.security = visitor.security;
    caller.remote = 1;
    caller.com_port = 1;
    dir.write("chain.txt", chain_text(caller));
    Pty console;
    Pty line;
    make_raw(line.slave());
    std::map<std::string, std::string> environment = {{"QUORVEL_COM1", line.slave_name()}};
    if (kill_at > 0) environment["QUORVEL_KILL_AT"] = std::to_string(kill_at);
    if (!program_directory.empty()) environment["QUORVEL_DIR"] = program_directory;
    ProgramProcess program(dir.file("quorvel"), {dir.file("chain.txt")}, console, environment);
    Outcome outcome;
    std::size_t from = 0;
    for (const Step& step : visitor.steps) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        std::size_t at;
        while ((at = line.drain(5).find(step.prompt, from)) == std::string::npos) {
            console.drain(0);
            if ((outcome.status = program.wait(0)) != -1) return outcome;
            if (std::chrono::steady_clock::now() > deadline) {
                Screen screen;
                screen.feed(line.received());
                ADD_FAILURE() << visitor.name << " never saw " << step.prompt << " (kill at " << kill_at << ")\n"
                              << screen.dump();
                return outcome;
            }
        }
        from = at + step.prompt.size();
        if (keep_files) {
            await_key_wait(program.pid());
            outcome.at_prompts.push_back(dir.read("QUORVEL.DAT"));
        }
        if (step.pause_ms > 0) {
            line.drain(step.pause_ms);
            console.drain(0);
        }
        line.type(step.keys);
        ++outcome.answered;
    }
    for (int i = 0; i < 500 && (outcome.status = program.wait(20)) == -1; ++i) {
        line.drain(0);
        console.drain(0);
    }
    return outcome;
}


} // namespace quorvel::testing
