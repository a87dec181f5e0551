// Program directories set up as a board sets them up for an end-to-end
// visit: one that stops at a file-error notice, one with a game to play.
#pragma once

#include "support/visit_run.h"

namespace quorvel::testing {

struct FileBuilder;

// The built program, chain.txt for a sysop on COM1, and a logged file
// error, so that the visit stops at the notice's "Spacebar to continue".
void prepare_notice_visit(const TempDir& dir, Caller caller = {});

// A data file in which Bert Black (user 9) opens a game against Rita Red
// (user 7): the game is at the start, black to move, and its record is
// number 3.
constexpr int k_red_player = 7;
constexpr int k_black_player = 9;
constexpr int k_game_record = 3;
FileBuilder game_visit_file();

// The built program and that data file, or one a test built from it.
void prepare_game_visit(const TempDir& dir);
void prepare_game_visit(const TempDir& dir, const FileBuilder& file);

// Runs the built program as "quorvel <words> --dir <dir>" from a shell,
// after the variable assignments of `environment` ("A=1 B=2"), if any; its
// exit code, with standard output and error in `output`.
int run_sysop_command(const TempDir& dir, const std::string& words, std::string& output,
                      const std::string& environment = "");

// Runs "quorvel check" on the directory's data file, as a sysop would
// after each step; a fault it finds fails the test with its report.
void expect_file_sound(const TempDir& dir);

// Raw mode, as a board leaves the caller's line for a door.
void make_raw(int fd);

// strace can trace a program here: a container may forbid it, and the
// tests that inject faults with it are then skipped.
bool strace_can_trace();

} // namespace quorvel::testing
