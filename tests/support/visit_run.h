// Running the program in-process: a temporary program directory, a
// chain.txt for the caller, the fake platform with its script, and the exit
// code the run ended with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace quorvel::testing {

// The caller as chain.txt describes him.
struct Caller {
    int user_number = 1;
    std::string name = "Sysop";
    int width = 80;
    int height = 24;
    int security = 255;
    int ansi = 1;
    int remote = 0;
    std::string seconds_left = "3600";
    int com_port = 0;
};

// The 21 lines of chain.txt for the caller, with CR LF line ends.
std::string chain_text(const Caller& caller);

// A temporary directory, removed with everything in it at the end.
class TempDir {
public:
    // A fresh folder in `parent`.
    explicit TempDir(const std::string& parent = "/tmp");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; } // ends in '/'
    std::string file(const std::string& name) const { return path_ + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

// What the data file of `dir` holds once the action under way (if the
// file is open) has ended.
std::string stored_data(const TempDir& dir);

// A fresh Visit on the fake platform for a sysop (user 1, "Sysop") on COM1,
// with the data file of `dir` opened (created when missing).
void start_fake_visit(FakePlatform& fake, const TempDir& dir);

// The same fresh Visit on whatever platform is installed (the real one
// when none is).
void start_visit(const TempDir& dir);

// Runs the step; a stop ends the visit as the program's entry ends it. The
// exit code, or -1 when the step returned.
int exit_code_of(const std::function<void()>& step);

// Installs the fake on a fresh Visit, runs the program with the arguments
// (argument 0 first) and returns its exit code.
int run_program(FakePlatform& fake, const std::vector<std::string>& arguments);

// A normal visit of the caller from `dir`: argument 0 is the program in
// `dir`, and chain.txt is written there.
int run_visit(FakePlatform& fake, const TempDir& dir, const Caller& caller = {});

} // namespace quorvel::testing
