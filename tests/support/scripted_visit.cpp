// Scripted visits of the built program.
#include "support/scripted_visit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>

#include "support/door_setup.h"
#include "support/pty_process.h"

namespace quorvel::testing {

namespace {

constexpr const char* k_frozen_time = "2026-01-05 12:00:00";

// libfaketime preloaded as such: its faketime command would stand between
// the test and the program's death.
std::string faketime_library() {
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib"))
        if (std::filesystem::exists(entry.path() / "faketime/libfaketimeMT.so.1"))
            return entry.path() / "faketime/libfaketimeMT.so.1";
    return "";
}

} // namespace

StoredTime frozen_now() {
    std::tm day {};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 5;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return static_cast<StoredTime>(std::mktime(&day));
}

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
    static const std::string faketime = faketime_library();
    std::map<std::string, std::string> environment = {{"QUORVEL_COM1", line.slave_name()},
                                                      {"LD_PRELOAD", faketime},
                                                      {"FAKETIME", k_frozen_time},
                                                      {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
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
        if (keep_files) outcome.at_prompts.push_back(dir.read("QUORVEL.DAT"));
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
