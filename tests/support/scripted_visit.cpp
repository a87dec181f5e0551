// Scripted visits of the built program.
#include "support/scripted_visit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/line_visit.h"

namespace quorvel::testing {

namespace {

// Waits (a second at most) until the program sleeps in poll, as it does
// only while it waits for a key, every action before it ended.
void await_key_wait(int pid) {
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    // The loop makes 200 tries 5 ms apart, so the wait lasts about a second. Running out of tries
    // is no failure: the function just returns and the caller goes on.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(wchan);
        std::string where;
        in >> where;
        if (where == "do_sys_poll") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// Steps run in order against one growing buffer of received bytes. The visit can end in three
// ways: the program exits while a prompt is awaited, a prompt misses its deadline, or the script
// runs out and `line.end` gives the status.
Outcome play(const TempDir& dir, const Visitor& visitor, int kill_at, bool keep_files,
             const std::string& program_directory) {
    LineVisitOptions options;
    if (kill_at > 0) options.environment["QUORVEL_KILL_AT"] = std::to_string(kill_at);
    if (!program_directory.empty()) options.environment["QUORVEL_DIR"] = program_directory;
    LineVisit line(dir, Caller {.user_number = visitor.user_number, .name = visitor.name, .security = visitor.security},
                   options);
    Outcome outcome;
    // Searching starts just past the last prompt found, so a text that appears in two steps must
    // arrive twice to answer both.
    std::size_t from = 0;
    for (const Step& step : visitor.steps) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        std::size_t at;
        while ((at = line.received().find(step.prompt, from)) == std::string::npos) {
            line.drain(5);
            // -1 means the program still runs. Any other value is its status, returned with
            // `answered` at the steps done so far.
            if ((outcome.status = line.program().wait(0)) != -1) return outcome;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << visitor.name << " never saw " << step.prompt << " (kill at " << kill_at << ")\n"
                              << line.screen().dump();
                return outcome;
            }
        }
        from = at + step.prompt.size();
        if (keep_files) {
            // A prompt can be on the line before the action behind it has ended, so the data file
            // is read once the program sleeps, and before the keys start another action.
            await_key_wait(line.program().pid());
            outcome.at_prompts.push_back(dir.read("QUORVEL.DAT"));
        }
        if (step.pause_ms > 0) line.drain(step.pause_ms);
        line.send(step.keys);
        ++outcome.answered;
    }
    outcome.status = line.end(10000);
    return outcome;
}

} // namespace quorvel::testing
