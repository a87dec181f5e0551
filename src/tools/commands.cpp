// The command line of the sysop's commands and the commands that only look:
// check, dump, export and log; repair, backup, site and league have files
// of their own.
#include "tools/commands.h"

#include <cstdlib>

#include "core/format.h"
#include "core/visit_stop.h"
#include "datafile/activity_log.h"
#include "datafile/journal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tools/backup.h"
#include "tools/check_file.h"
#include "tools/dump.h"
#include "tools/house_command.h"
#include "tools/engine_command.h"
#include "tools/league_view.h"
#include "tools/league_command.h"
#include "tools/log_tail.h"
#include "tools/pdn_export.h"
#include "tools/repair.h"
#include "tools/site.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

namespace {

// A visit's stop text ("\r\n\r\nQUORVEL: ...\r\n\r\n") as the lines a
// command prints: without CRs and blank lines.
std::string plain_lines(const std::string& text) {
    // Text "\r\n\r\nQUORVEL: busy\r\n\r\n" comes out as "QUORVEL: busy\n". Text with nothing but
    // line ends comes out empty.
    std::string lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline still counts. `at` then becomes size + 1, which ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // The CRs must go before the test for an empty line, or a line holding just "\r" would be
        // kept as a blank one.
        std::erase(line, '\r');
        if (!line.empty()) lines += line + '\n';
        at = end + 1;
    }
    return lines;
}

// One set of options serves every command that parse reads for. parse takes an option only for a
// command that uses it, so the other fields keep the defaults given here.
struct Options {
    std::string command;
    std::string dir;
    bool json = false;
    bool finished = false;
    std::string site;
    int game = 0;   // export: one game by number, 0 for all
    int tail = 10;  // log: lines
    std::string outdir;      // site: the folder to write; backup: the copy to write
    bool if_changed = false; // site: only when the data file has changed
};

// Five digits at most, so the value is no more than 99999 and std::atoi cannot overflow on it. A
// sign, a space or an empty word is refused.
bool is_number(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// False, with the reason, for a command line that is not one.
bool parse(const std::vector<std::string>& words, Options& options, std::string& error) {
    options.command = words.at(0);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Says only that another word follows. The branches that take it step `i` past it, so a
        // value is not read again as an option.
        const bool has_value = i + 1 < words.size();
        if (word == "--dir" && has_value) {
            options.dir = words[++i];
        } else if (word == "--json" && options.command == "dump") {
            options.json = true;
        } else if (word == "--finished" && options.command == "export") {
            options.finished = true;
        } else if (word == "--site" && has_value && (options.command == "export" || options.command == "site")) {
            options.site = words[++i];
        } else if (word == "--if-changed" && options.command == "site") {
            options.if_changed = true;
        } else if ((options.command == "site" || options.command == "backup") && options.outdir.empty() &&
                   !word.empty() && word[0] != '-') {
            // The first bare word is the destination. A second one finds outdir filled and ends in
            // the error below, as does a mistyped option, since a word that begins with '-' is not
            // taken for a folder.
            options.outdir = word;
        } else if (word == "--tail" && options.command == "log") {
            // The value is checked inside the branch, not in its condition, so that a missing or
            // bad number gets its own message instead of the general "what is" one. words[i + 1]
            // may be read only when has_value holds.
            if (!has_value || !is_number(words[i + 1])) {
                error = has_value ? format("quorvel log: --tail wants a number of lines, not \"%s\"\n",
                                           words[i + 1].c_str())
                                  : "quorvel log: --tail wants a number of lines\n";
                return false;
            }
            options.tail = std::atoi(words[++i].c_str());
        } else if (options.command == "export" && options.game == 0 && is_number(word) && std::atoi(word.c_str()) > 0) {
            // 0 stands for all games in options.game, so "export 0" is refused rather than taken
            // as a number. In "export 12 13" the 13 is refused too, because game is already 12.
            options.game = std::atoi(word.c_str());
        } else {
            // Options of another command end here as well, such as "check --json", and so does
            // "--dir" as the last word with no value after it.
            error = format("quorvel %s: what is \"%s\"?\n", options.command.c_str(), word.c_str());
            return false;
        }
    }
    // Can be tested only after the loop, as the destination may stand before, between or after the
    // options.
    if (options.command == "site" && options.outdir.empty()) {
        error = "quorvel site: name the folder to write the site to\n";
        return false;
    }
    if (options.command == "backup" && options.outdir.empty()) {
        error = "quorvel backup: name the file (or folder) to copy the data file to\n";
        return false;
    }
    return true;
}

// Opens the data file for looking; false, with the output written, when it
// cannot be used.
bool open_to_look(const std::string& directory, LockedFile& file, ToolOutput& output, int& code) {
    const Opened opened = open_mapped(directory, false, file);
    if (opened != Opened::opened) {
        output.err += opened_text(opened, file.path);
        code = opened_exit_code(opened);
        return false;
    }
    // A file shorter than one record of 128 bytes opens but has no header to read. find_faults
    // gives one fault for such a file, so front() has something to return.
    if (file.image.count() == 0) {
        output.err += format("%s: %s\n", file.path.c_str(), find_faults(file.image).front().text.c_str());
        code = k_exit_damaged;
        return false;
    }
    return true;
}

// Does not go through open_to_look: here a file without a whole header is a finding, printed with
// the others to `out`, not an error. The notes on the journal come first, then the faults, then
// the verdict.
int check(const std::string& directory, const Options&, ToolOutput& output) {
    LockedFile file;
    const Opened opened = open_mapped(directory, false, file);
    if (opened != Opened::opened) {
        output.err += opened_text(opened, file.path);
        return opened_exit_code(opened);
    }
    // Nothing is put between the two parts, so the directory must already end in its separator.
    const std::string journal = directory + datafile::k_journal_name;
    // The three notes on the journal leave the exit code alone. A file with an interrupted action
    // still counts as sound when the image, seen as rolled back, has no faults.
    if (file.journal_hot)
        output.out += format("%s: holds an interrupted action, which the next visit (or \"quorvel repair\") rolls "
                             "back; what follows is the file as it will be then\n",
                             journal.c_str());
    if (file.journal == datafile::JournalFound::too_long)
        output.out += format("%s: claims a data file longer than one can be, so no program wrote it: the next visit "
                             "does not apply it and keeps it as %s\n",
                             journal.c_str(), datafile::k_rejected_journal_name);
    if (file.journal == datafile::JournalFound::not_plain)
        output.out += format("%s: a symbolic link or no regular file: not followed, and the next visit removes it\n",
                             journal.c_str());
    const std::vector<Fault> faults = find_faults(file.image);
    for (const Fault& fault : faults) output.out += fault.text + "\n";
    if (faults.empty()) {
        output.out += format("%s: sound, %d record%s\n", file.path.c_str(), file.image.count(),
                             file.image.count() == 1 ? "" : "s");
        return k_exit_sound;
    }
    // The single fault is already printed above. This verdict has to come before the general one,
    // which would point the sysop to repair instead of a backup.
    if (file.image.count() == 0) {
        output.out += format("%s: not a data file; restore it from a backup\n", file.path.c_str());
        return k_exit_damaged;
    }
    output.out += format("%s: damaged, %zu fault%s; \"quorvel repair\" mends what can be mended\n", file.path.c_str(),
                         faults.size(), faults.size() == 1 ? "" : "s");
    return k_exit_damaged;
}

// `file` must stay in scope until write_dump returns, because the image and the league view are
// both read from it. Damage does not stop a dump, and the exit code does not tell of it.
int dump(const std::string& directory, const Options& options, ToolOutput& output) {
    LockedFile file;
    int code = k_exit_sound;
    if (!open_to_look(directory, file, output, code)) return code;
    const LeagueView league = read_league_view(directory, file.image, file.rolled_back_files);
    write_dump(file.image, options.json, output, &league);
    return k_exit_sound;
}

// The games to export, in the order of the game list; every game record in
// record order when the list cannot be followed to the end.
std::vector<int> games_to_export(const DataImage& image) {
    // game_list holds no record twice and nothing but games, so a length equal to the number of
    // game records proves that it reached them all. With 5 game records and a list that breaks
    // after 3, 3 is not 5 and all 5 are taken in record order.
    std::vector<int> games = game_list(image);
    int records = 0;
    for (int n = 1; n < image.count(); ++n) records += image.type_of(n) == type_game;
    if (static_cast<int>(games.size()) == records) return games;
    // The part of the list that could be followed is dropped first, or its games would be exported
    // twice.
    games.clear();
    for (int n = 1; n < image.count(); ++n)
        if (image.type_of(n) == type_game) games.push_back(n);
    return games;
}

int export_games(const std::string& directory, const Options& options, ToolOutput& output) {
    LockedFile file;
    int code = k_exit_sound;
    if (!open_to_look(directory, file, output, code)) return code;
    const LeagueView league = read_league_view(directory, file.image, file.rolled_back_files);
    std::vector<ExportedGame> games;
    for (int n : games_to_export(file.image)) {
        const GameRecord game = file.image.record<GameRecord>(n);
        // The number asked for is the game's own number, not its record number, which is `n`.
        if (options.game != 0 && game.game_number != options.game) continue;
        if (options.finished && game.result == 0) continue;
        const auto in_league = league.games.find(n);
        // League games are looked up by record number. A game outside the league is still
        // exported, with both texts empty.
        if (in_league == league.games.end()) {
            games.push_back({n, "", ""});
            continue;
        }
        const LeagueGameView& view = in_league->second;
        games.push_back({n,
                         "Quorvel league " + league.league + " game " + view.id + ", " + league.board + " against " +
                             view.other_board,
                         view.ended_by});
    }
    write_pdn_games(file.image, PlayerNames(file.image), games, options.site, output);
    // Finding nothing is an error only when one game was asked for by number. With --finished, a
    // game that exists but is still running also ends here, and the message then adds "that has
    // ended". An export of all games that finds none still returns k_exit_sound.
    if (options.game != 0 && games.empty()) {
        output.err += format("%s: there is no game %d%s\n", file.path.c_str(), options.game,
                             options.finished ? " that has ended" : "");
        return k_exit_usage;
    }
    return k_exit_sound;
}

// Opens no data file, so the log can be read even when the data file is damaged or absent.
int log_lines(const std::string& directory, const Options& options, ToolOutput& output) {
    const std::string path = platform::find_file(directory, datafile::k_activity_log_name);
    std::string lines;
    // Has to be asked before last_lines reads the path, or a symbolic link would be followed.
    if (platform::entry_kind(path) == platform::Entry::other) {
        output.err += format("%s: a symbolic link or no regular file, which is not followed\n", path.c_str());
        return k_exit_usage;
    }
    if (!last_lines(path, options.tail, lines)) {
        output.err += format("%s: there is no activity log yet\n", path.c_str());
        return k_exit_usage;
    }
    output.out += lines;
    return k_exit_sound;
}

// This wrapper and the two below give functions with other parameters the one signature that
// Command::run wants.
int repair_file(const std::string& directory, const Options&, ToolOutput& output) {
    return repair(directory, output.out, output.err);
}

int backup_file(const std::string& directory, const Options& options, ToolOutput& output) {
    return backup(directory, options.outdir, output.out, output.err);
}

int site(const std::string& directory, const Options& options, ToolOutput& output) {
    // The braces fill the fields by position: directory, output folder, site name, if_changed. The
    // two middle texts have the same type, so swapping them would still compile.
    return write_site({directory, options.outdir, options.site, options.if_changed}, output.out, output.err);
}

// The sysop's commands: the usage, the unknown-command message and --help
// list them in this order.
struct Command {
    const char* name;
    const char* arguments; // its usage after "quorvel NAME"
    // Each entry of the table sets either run or run_words. run is null where run_words is set, so
    // run_words must be tested first.
    int (*run)(const std::string& directory, const Options& options, ToolOutput& output);
    // A command with words of its own reads the command line itself.
    int (*run_words)(const std::vector<std::string>& words, const std::string& program_path,
                     ToolOutput& output) = nullptr;
};

// A new entry here is enough for the usage, the list of names and the dispatch. A command that
// uses `run` also needs its own options added to parse, which otherwise knows only --dir for it.
constexpr Command k_commands[] = {
    {"check", "[--dir DIR]", check},
    {"repair", "[--dir DIR]", repair_file},
    {"backup", "[--dir DIR] DEST", backup_file},
    {"dump", "[--json] [--dir DIR]", dump},
    {"export", "[GAME] [--finished] [--site NAME] [--dir DIR]", export_games},
    {"log", "[--tail N] [--dir DIR]", log_lines},
    {"site", "[--if-changed] [--site NAME] [--dir DIR] OUTDIR", site},
    {"house", "[add|set|remove] [--name NAME] [--level N] [--dir DIR]", nullptr, run_house},
    {"league", "create|add-board|join|sync|status|abandon|leave ... [--dir DIR]", nullptr, run_league},
    {"engine", k_engine_arguments, nullptr, run_engine_command},
};

// Matches the whole word, case included. The pointer leads into the constant table, so it stays
// valid for the whole run.
const Command* command_named(const std::string& word) {
    for (const Command& command : k_commands)
        if (word == command.name) return &command;
    return nullptr;
}

std::string usage() {
    std::string text;
    // The text is empty only for the first command, which gets "usage:". The others get six
    // spaces, the same width, so the lines stay aligned.
    for (const Command& command : k_commands)
        text += format("%s quorvel %s %s\n", text.empty() ? "usage:" : "      ", command.name, command.arguments);
    return text;
}

} // namespace

// Looks in the same table as run_tool, so a word accepted here is found there too.
bool is_tool_command(const std::string& word) { return command_named(word) != nullptr; }

std::string command_names() {
    std::string names;
    for (const Command& command : k_commands) names += (names.empty() ? "" : "|") + std::string(command.name);
    return names;
}

std::string unknown_command_text(const std::string& word) {
    return format("unknown command or door file: %s\n", word.c_str()) + usage() +
           "   or: quorvel DOORFILE, a visit (quorvel --help says more)\n";
}

int run_tool(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output) {
    Options options;
    std::string error;
    const Command* command = command_named(words.at(0));
    if (!command) {
        output.err += unknown_command_text(words.at(0));
        return k_exit_usage;
    }
    // Must come before parse, which does not know the words of these commands and would refuse
    // them.
    if (command->run_words) return command->run_words(words, program_path, output);
    if (!parse(words, options, error)) {
        output.err += error + usage();
        return k_exit_usage;
    }
    // options.dir is empty without --dir, which leaves the choice of directory to tool_directory.
    return command->run(tool_directory(options.dir, program_path), options, output);
}

void run_tool_command(int argc, const char* const* argv) {
    // Leaves out the program's own name. At least one argument must follow it, since run_tool
    // reads words.at(0).
    std::vector<std::string> words(argv + 1, argv + argc);
    ToolOutput output;
    // Set before the command runs, so that a long output can be passed on while it is still being
    // built.
    output.sink = platform::write_standard_output;
    int code;
    try {
        code = run_tool(words, argv[0], output);
    } catch (const VisitStop& stop) {
        // The record store met what it cannot go on after (repair's stage).
        output.err += plain_lines(stop.text);
        code = stop.exit_code;
    }
    // What the command had put out before a stop is still printed, and ahead of the error text.
    // Both must be written before exit_process, which does not return.
    output.flush();
    platform::write_standard_error(output.err);
    platform::exit_process(code);
}

} // namespace quorvel::tools
