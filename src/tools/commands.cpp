// The command line of the sysop's commands and the commands that only look:
// check, dump, export and log; repair and site have files of their own.
#include "tools/commands.h"

#include <cstdlib>

#include "core/format.h"
#include "datafile/activity_log.h"
#include "datafile/journal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tools/check_file.h"
#include "tools/dump.h"
#include "tools/engine_command.h"
#include "tools/log_tail.h"
#include "tools/pdn.h"
#include "tools/repair.h"
#include "tools/site.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

namespace {

constexpr const char* k_usage =
    "usage: quorvel check [--dir DIR]\n"
    "       quorvel repair [--dir DIR]\n"
    "       quorvel dump [--json] [--dir DIR]\n"
    "       quorvel export [GAME] [--finished] [--site NAME] [--dir DIR]\n"
    "       quorvel log [--tail N] [--dir DIR]\n"
    "       quorvel site [--if-changed] [--site NAME] [--dir DIR] OUTDIR\n"
    "       quorvel engine [--level N | --depth N | --movetime MS | --nodes N]\n";

struct Options {
    std::string command;
    std::string dir;
    bool json = false;
    bool finished = false;
    std::string site;
    int game = 0;   // export: one game by number, 0 for all
    int tail = 10;  // log: lines
    std::string outdir;      // site: the folder to write
    bool if_changed = false; // site: only when the data file has changed
    EnginePlay engine;       // engine: the level
    engine::SearchLimits engine_limits; // engine: limits in place of the level's
    bool engine_limits_given = false;
};

bool is_number(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number from `low` to `high`.
bool read_count(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoll(text.c_str());
    return value >= low && value <= high;
}

// The engine's options: --level N (1 to 10) and limits of the search,
// which replace the level's own.
bool parse_engine_option(const std::string& word, const std::string& value, Options& options) {
    long long n = 0;
    if (word == "--level" && read_count(value, 1, engine::k_top_level, n)) {
        options.engine.level = static_cast<int>(n);
        return true;
    }
    if (word != "--depth" && word != "--movetime" && word != "--nodes") return false;
    if (!read_count(value, 1, word == "--depth" ? engine::k_max_depth : 1000000000000LL, n)) return false;
    if (word == "--depth") options.engine_limits.depth = static_cast<int>(n);
    if (word == "--movetime") options.engine_limits.movetime_ms = n;
    if (word == "--nodes") options.engine_limits.nodes = n;
    options.engine_limits_given = true;
    return true;
}

// False, with the reason, for a command line that is not one.
bool parse(const std::vector<std::string>& words, Options& options, std::string& error) {
    options.command = words.at(0);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool has_value = i + 1 < words.size();
        if (word == "--dir" && has_value) {
            options.dir = words[++i];
        } else if (options.command == "engine" && has_value && parse_engine_option(word, words[i + 1], options)) {
            ++i;
        } else if (word == "--json" && options.command == "dump") {
            options.json = true;
        } else if (word == "--finished" && options.command == "export") {
            options.finished = true;
        } else if (word == "--site" && has_value && (options.command == "export" || options.command == "site")) {
            options.site = words[++i];
        } else if (word == "--if-changed" && options.command == "site") {
            options.if_changed = true;
        } else if (options.command == "site" && options.outdir.empty() && !word.empty() && word[0] != '-') {
            options.outdir = word;
        } else if (word == "--tail" && has_value && options.command == "log" && is_number(words[i + 1])) {
            options.tail = std::atoi(words[++i].c_str());
        } else if (options.command == "export" && options.game == 0 && is_number(word) && std::atoi(word.c_str()) > 0) {
            options.game = std::atoi(word.c_str());
        } else {
            error = format("quorvel %s: what is \"%s\"?\n", options.command.c_str(), word.c_str());
            return false;
        }
    }
    if (options.command == "engine")
        options.engine.limits =
            options.engine_limits_given ? options.engine_limits : engine::level_limits(options.engine.level);
    if (options.command == "site" && options.outdir.empty()) {
        error = "quorvel site: name the folder to write the site to\n";
        return false;
    }
    return true;
}

// Opens the data file for looking; false, with the output written, when it
// cannot be used.
bool open_to_look(const std::string& directory, LockedFile& file, ToolOutput& output, int& code) {
    const Opened opened = open_locked(directory, false, file);
    if (opened != Opened::opened) {
        output.err += opened_text(opened, file.path);
        code = opened_exit_code(opened);
        return false;
    }
    if (file.image.count() == 0) {
        output.err += format("%s: %s\n", file.path.c_str(), find_faults(file.image).front().text.c_str());
        code = k_exit_damaged;
        return false;
    }
    return true;
}

int check(const std::string& directory, ToolOutput& output) {
    LockedFile file;
    const Opened opened = open_locked(directory, false, file);
    if (opened != Opened::opened) {
        output.err += opened_text(opened, file.path);
        return opened_exit_code(opened);
    }
    if (file.journal_hot)
        output.out += format("%s: holds an interrupted action, which the next visit (or \"quorvel repair\") rolls "
                             "back; what follows is the file as it will be then\n",
                             platform::find_file(directory, datafile::k_journal_name).c_str());
    const std::vector<Fault> faults = find_faults(file.image);
    for (const Fault& fault : faults) output.out += fault.text + "\n";
    if (faults.empty()) {
        output.out += format("%s: sound, %d record%s\n", file.path.c_str(), file.image.count(),
                             file.image.count() == 1 ? "" : "s");
        return k_exit_sound;
    }
    if (file.image.count() == 0) {
        output.out += format("%s: not a data file; restore it from a backup\n", file.path.c_str());
        return k_exit_damaged;
    }
    output.out += format("%s: damaged, %zu fault%s; \"quorvel repair\" mends what can be mended\n", file.path.c_str(),
                         faults.size(), faults.size() == 1 ? "" : "s");
    return k_exit_damaged;
}

int dump(const std::string& directory, bool json, ToolOutput& output) {
    LockedFile file;
    int code = k_exit_sound;
    if (!open_to_look(directory, file, output, code)) return code;
    const auto document = dump_document(file.image);
    output.out += json ? json_text(document) : plain_text(document);
    return k_exit_sound;
}

// The games to export, in the order of the game list; every game record in
// record order when the list cannot be followed to the end.
std::vector<int> games_to_export(const DataImage& image) {
    std::vector<int> games = game_list(image);
    int records = 0;
    for (int n = 1; n < image.count(); ++n) records += image.type_of(n) == type_game;
    if (static_cast<int>(games.size()) == records) return games;
    games.clear();
    for (int n = 1; n < image.count(); ++n)
        if (image.type_of(n) == type_game) games.push_back(n);
    return games;
}

int export_games(const std::string& directory, const Options& options, ToolOutput& output) {
    LockedFile file;
    int code = k_exit_sound;
    if (!open_to_look(directory, file, output, code)) return code;
    bool found = false;
    for (int n : games_to_export(file.image)) {
        const GameRecord game = file.image.record<GameRecord>(n);
        if (options.game != 0 && game.game_number != options.game) continue;
        if (options.finished && game.result == 0) continue;
        output.out += pdn_game(file.image, n, options.site);
        found = true;
    }
    if (options.game != 0 && !found) {
        output.err += format("%s: there is no game %d%s\n", file.path.c_str(), options.game,
                             options.finished ? " that has ended" : "");
        return k_exit_usage;
    }
    return k_exit_sound;
}

int log_lines(const std::string& directory, int tail, ToolOutput& output) {
    const std::string path = platform::find_file(directory, datafile::k_activity_log_name);
    std::string lines;
    if (!last_lines(path, tail, lines)) {
        output.err += format("%s: there is no activity log yet\n", path.c_str());
        return k_exit_usage;
    }
    output.out += lines;
    return k_exit_sound;
}

} // namespace

bool is_tool_command(const std::string& word) {
    return word == "check" || word == "repair" || word == "dump" || word == "export" || word == "log" ||
           word == "site" || word == "engine";
}

int run_tool(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output) {
    Options options;
    std::string error;
    if (!parse(words, options, error)) {
        output.err += error + k_usage;
        return k_exit_usage;
    }
    if (options.command == "engine")
        return run_engine(options.engine, platform::read_standard_input_line, platform::write_standard_output);
    const std::string directory = tool_directory(options.dir, program_path);
    if (options.command == "check") return check(directory, output);
    if (options.command == "repair") return repair(directory, output.out, output.err);
    if (options.command == "dump") return dump(directory, options.json, output);
    if (options.command == "export") return export_games(directory, options, output);
    if (options.command == "site")
        return write_site({directory, options.outdir, options.site, options.if_changed}, output.out, output.err);
    return log_lines(directory, options.tail, output);
}

void run_tool_command(int argc, const char* const* argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    ToolOutput output;
    const int code = run_tool(words, argv[0], output);
    platform::write_standard_output(output.out);
    platform::write_standard_error(output.err);
    platform::exit_process(code);
}

} // namespace quorvel::tools
