// End-to-end support: the built program started as a board starts it, with
// its local console on one pty and, where a test wants, the caller's line on
// another. The test reads each screen through the Screen model and types as
// the caller or the sysop would.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/screen.h"

namespace quorvel::testing {

// One pty: the test holds the master side, the program opens the slave.
class Pty {
public:
    explicit Pty(int rows = 25, int columns = 80);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& slave_name() const { return slave_name_; }
    int master() const { return master_; }
    int slave() const { return slave_; }
    // Stops holding the slave side open in this process.
    void close_slave();
    void close_master();

    void type(const std::string& keys);
    // Reads what arrives until `wanted` has appeared in everything read so
    // far, or the time is up; returns everything read so far. The time is
    // long enough for a loaded machine: a test that waits for what never
    // comes fails on what it then finds.
    const std::string& read_until(const std::string& wanted, int timeout_ms = 15000);
    // Reads whatever arrives within the time.
    const std::string& drain(int timeout_ms = 200);
    const std::string& received() const { return received_; }

private:
    // Reads until `wanted` (when given) has arrived or the time is up.
    void read_for(int timeout_ms, const std::string* wanted);

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    std::string received_;
};

// The program as a child process.
class ProgramProcess {
public:
    // Starts `program` with `arguments` in `directory`, its standard input,
    // output and error on the console pty's slave, with `environment` added.
    ProgramProcess(const std::string& program, const std::vector<std::string>& arguments,
                   Pty& console, const std::map<std::string, std::string>& environment = {},
                   const std::vector<std::string>& prefix = {});
    ~ProgramProcess();

    // Waits for the end; the exit code, or -1 when it did not end in time.
    int wait(int timeout_ms = 10000);
    // The most memory the process held at once, in KiB, once it has ended.
    long peak_kib() const { return peak_kib_; }
    void signal(int number);
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int status_ = -1;
    long peak_kib_ = 0;
};

// The terminal settings of a pty, to compare before and after a run.
std::string terminal_mode(int fd);

} // namespace quorvel::testing
