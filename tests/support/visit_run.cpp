// The in-process runner.
#include "support/visit_run.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/visit_stop.h"
#include "main/door_file.h"
#include "main/lifecycle.h"
#include "main/program.h"
#include "session/visit.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

std::string chain_text(const Caller& c) {
    // Fields are found by their position, so the lines not set here still go out as empty ones.
    // The index is one less than the line number: com_port at index 20 is the 21st line.
    std::vector<std::string> lines(21);
    lines[0] = std::to_string(c.user_number);
    lines[1] = c.name;
    lines[8] = std::to_string(c.width);
    lines[9] = std::to_string(c.height);
    lines[10] = std::to_string(c.security);
    lines[13] = std::to_string(c.ansi);
    lines[14] = std::to_string(c.remote);
    lines[15] = c.seconds_left;
    lines[20] = std::to_string(c.com_port);
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

TempDir::TempDir(const std::string& parent) {
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards. file()
    // relies on the slash added below.
    std::string pattern = parent + "/quorvel-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + parent);
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights away from the directory, and without them remove_all could not
    // empty it. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A missing file reads as an empty string, just as an empty one does; exists() tells them apart.
std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::string stored_data(const TempDir& dir) {
    if (visit_store().is_open()) visit_store().commit();
    return dir.read("QUORVEL.DAT");
}

void start_fake_visit(FakePlatform& fake, const TempDir& dir) {
    // The fake goes in first, because start_visit opens the data file and must already find it
    // installed.
    platform::install(&fake);
    start_visit(dir);
}

void start_visit(const TempDir& dir) {
    // The visit and the store are global and carry over from the run before, so they are reset
    // before any field is set. The data file is opened last, once program_path names the
    // directory.
    reset_visit();
    reset_visit_store();
    visit.program_path = dir.file("quorvel");
    DoorInfo& door = visit.door;
    door.user_number = 1;
    std::strcpy(door.user_name, "Sysop");
    door.screen_width = 80;
    door.screen_height = 24;
    door.security_level = 255;
    door.ansi = 1;
    door.remote = 1;
    door.seconds_left = 3600;
    door.com_port = 1;
    door::open_visit_store();
}

int exit_code_of(const std::function<void()>& step) {
    try {
        // The tries are nested because end_stopped_visit throws ProcessExit from inside the inner
        // handler, where a handler beside it would not catch it.
        try {
            step();
        } catch (const VisitStop& stop) {
            door::end_stopped_visit(stop);
        }
    } catch (const ProcessExit& exit) {
        return exit.code;
    }
    return -1;
}

int run_program(FakePlatform& fake, const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in arguments, which outlive the call. The closing null
    // follows the convention for argv and is not counted in the size passed on.
    std::vector<const char*> argv;
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    reset_visit();
    reset_visit_store();
    platform::install(&fake);
    // Stays -1 when the program returns without a ProcessExit.
    int code = -1;
    try {
        door::run_program(static_cast<int>(arguments.size()), argv.data());
    } catch (const ProcessExit& exit) {
        code = exit.code;
    }
    platform::install(nullptr);
    return code;
}

int run_visit(FakePlatform& fake, const TempDir& dir, const Caller& caller) {
    dir.write("chain.txt", chain_text(caller));
    return run_program(fake, {dir.file("quorvel"), dir.file("chain.txt")});
}

} // namespace quorvel::testing
