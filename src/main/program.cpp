// The command line (a visit, the log-on notices, the sysop's tools, --help
// and --version) and the order of a visit's start and end.
#include "main/program.h"

#include <cctype>
#include <cstring>
#include <string>

#include "checkers/game_end.h"
#include "checkers/game_lists.h"
#include "checkers/house_games.h"
#include "core/format.h"
#include "core/letter_case.h"
#include "core/visit_stop.h"
#include "datafile/upgrade.h"
#include "league/round.h"
#include "league/tidings.h"
#include "main/door_file.h"
#include "main/file_error_notice.h"
#include "main/lifecycle.h"
#include "main/logon_notices.h"
#include "main/menus.h"
#include "notes/help_files.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "players/answer_challenges.h"
#include "players/player_list.h"
#include "players/player_records.h"
#include "players/player_search.h"
#include "session/visit.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/terminal.h"
#include "terminal/time_limits.h"
#include "terminal/visit_store.h"
#include "tools/commands.h"
#include "tools/tool_access.h"

namespace quorvel::door {

namespace {

constexpr const char* k_charset_option = "--charset=";

bool is_notice_flag(const char* argument) {
    return std::strcmp(argument, "-M") == 0 || std::strcmp(argument, "-m") == 0;
}

std::string help_text() {
    return "Usage:  quorvel DOORFILE [--charset=utf-8|cp437]   a visit of the caller\n"
           "        quorvel -M DOORFILE     the caller's notices, for the log-on sequence\n"
           "        quorvel " + tools::command_names() + " [...]\n"
           "                                the sysop's tools\n"
           "        quorvel --help | --version\n"
           "\n"
           "DOORFILE is the board's chain.txt, door32.sys or door.sys, told apart by its\n"
           "name in any letter case; a file of another name is read as chain.txt.\n"
           "\n"
           "Environment:\n"
           "  QUORVEL_DIR=DIR            the data directory (default: the program's own)\n"
           "  QUORVEL_LINE=telnet:N|fd:N|stdio  where the caller is, over the door file\n"
           "  QUORVEL_COM1..QUORVEL_COM4 the terminal device of COM n (default /dev/ttyS0..3)\n"
           "  QUORVEL_SYSOP_LEVEL=N      with door32.sys and door.sys, the security level\n"
           "                             from which the caller is the sysop (default 255)\n"
           "  QUORVEL_CHARSET=cp437|utf-8  what the caller's terminal shows (default cp437)\n"
           "  QUORVEL_CONSOLE=cp437|utf-8  how the local console shows line drawing\n"
           "\n"
           "Exit codes: 0 done, 1 fatal error, 100 caller lost or idle, 255 the door file\n"
           "or the data file cannot be used. See quorvel(6).\n";
}

// --help and --version print and end the run with 0.
void answer_option(const char* argument) {
    if (std::strcmp(argument, "--help") == 0) terminal::put_text(help_text());
    else if (std::strcmp(argument, "--version") == 0) terminal::put_text("quorvel " QUORVEL_VERSION "\n");
    else return;
    platform::exit_process(0);
}

// "--charset=utf-8" or "--charset=cp437" after the door file's path: the
// caller's character set, for boards that can pass arguments but not
// QUORVEL_CHARSET. The chosen name, or "" for any other argument.
std::string charset_option(const char* argument) {
    const std::size_t length = std::strlen(k_charset_option);
    if (std::strncmp(argument, k_charset_option, length) != 0) return "";
    for (const char* name : {"utf-8", "cp437"})
        if (same_ignoring_case(argument + length, name)) return name;
    return "";
}

// A bare word (from a letter or digit on, without '/' or '.') that names no
// file: a mistyped command, since a board passes its door file by a path or
// a file name. Flags are left to the command line's usage.
bool is_mistyped_command(const char* word) {
    const std::string text = word;
    return std::isalnum(static_cast<unsigned char>(text[0])) && text.find_first_of("/.") == std::string::npos &&
           !platform::is_regular_file(text);
}

// What the door file left open of the screen size and the line did not
// report.
void take_default_screen_size() {
    DoorInfo& door = visit.door;
    if (!door.screen_size_missing) return;
    if (door.screen_width == 0) door.screen_width = 80;
    if (door.screen_height == 0) door.screen_height = 24;
}

// The caller's terminal must be at least 80 by 24 and speak ANSI.
void check_terminal() {
    const DoorInfo& door = visit.door;
    if (door.screen_width < 80 || door.screen_height < 24 || door.ansi == 0)
        fatal_error(format("A %d x %d ANSI display is required!\r\n", 24, 80));
}

// The caller's record, made on the first visit (create_player leaves it in
// caller_record as written).
void find_caller() {
    if (players::find_player(visit.door.user_number, "", visit.caller_record, "", 0) != 0) return;
    players::create_player();
}

// The league's round: what other boards' players did is in the file before
// the log-on's reports, and what the caller did goes out as he leaves. A
// round that fails leaves the visit to go on; quorvel.er1 says why. What it
// found tells the tidings whether they need a look of their own.
league::RoundResult league_round_of_visit(datafile::Store& store) {
    try {
        league::RoundResult round = league::league_round(store, platform::program_directory(visit.program_path),
                                                         platform::os().wall_time());
        if (!round.fault.empty()) store.log_line(round.fault);
        if (!round.report.problems.empty()) store.log_line(round.report.problems);
        return round;
    } catch (const std::runtime_error& fault) {
        store.log_line(fault.what());
        league::RoundResult unknown;
        unknown.in_league = true; // the tidings look for themselves
        return unknown;
    }
}

// What the league has to tell the caller, in the menu box, a page of
// tidings at a time.
void show_league_tidings(const league::RoundResult& round) {
    const std::string name(visit.caller_record.name, strnlen(visit.caller_record.name, sizeof visit.caller_record.name));
    for (const std::string& tiding :
         league::tidings_after(round, platform::program_directory(visit.program_path), name, true)) {
        terminal::clear_text_lines();
        std::string line;
        for (std::size_t at = 0; at < tiding.size();) {
            std::size_t end = tiding.find(' ', at);
            if (end == std::string::npos) end = tiding.size();
            const std::string word = tiding.substr(at, end - at);
            if (!line.empty() && line.size() + 1 + word.size() > terminal::k_message_width - 2) {
                terminal::add_text_line(line, false);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        if (!line.empty()) terminal::add_text_line(line, false);
        terminal::show_text_lines(true);
        terminal::wait_space();
    }
}

// The run up to its normal end; a stop leaves it as a VisitStop.
[[noreturn]] void run(int argc, const char* const* argv) {
    if (argc >= 2 && tools::is_tool_command(argv[1])) tools::run_tool_command(argc, argv);
    if (argc == 2) answer_option(argv[1]);
    if (argc >= 2 && is_mistyped_command(argv[1])) {
        platform::write_standard_error(tools::unknown_command_text(argv[1]));
        platform::exit_process(tools::k_exit_usage);
    }
    if (argc == 3 && is_notice_flag(argv[1])) {
        logon_notices(argv[0], argv[2]);
        platform::exit_process(0);
    }
    if (argc < 2 || argc > 3 || is_notice_flag(argv[1]) || (argc == 3 && charset_option(argv[2]).empty()))
        fatal_error("Usage:  QUORVEL \\path\\chain.txt\r\n");
    if (argc == 3) visit.line_charset = charset_option(argv[2]);

    load_visit(argv[0], argv[1]);
    log_visit_start();
    datafile::Store& store = visit_store();
    datafile::upgrade_data_file(store);
    const league::RoundResult round = league_round_of_visit(store);
    find_caller();
    terminal::compute_visit_limit();
    visit_begin();
    take_default_screen_size();
    check_terminal();

    terminal::reset_attributes();
    terminal::clear_screen();
    terminal::set_attribute(MK_BOLD);
    terminal::show_time_line();
    terminal::clear_text_lines();
    terminal::flush_input();
    if (visit.new_player || notes::bulletin_status() == notes::Bulletin::new_one)
        notes::show_file(notes::Shown::at_start, notes::k_bulletin_file);
    door::show_file_error_notice();
    checkers::answer_house_games();
    checkers::report_finished_games();
    show_league_tidings(round);
    players::answer_challenges();
    checkers::take_turns_now();

    main_menu();
    terminal::charge_visit_time();
    players::offer_to_stay_listed();
    store.commit(); // its log lines before the visit's end
    league_round_of_visit(store);
    if (visit.caller_record.record_number > 0) players::reload_caller_record();
    log_visit_end(0);
    visit_end();
    platform::exit_process(0);
}

} // namespace

void run_program(int argc, const char* const* argv) {
    try {
        run(argc, argv);
    } catch (const VisitStop& stop) {
        end_stopped_visit(stop);
    }
}

} // namespace quorvel::door
