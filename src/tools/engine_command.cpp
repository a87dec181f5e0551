// The engine's line protocol.
#include "tools/engine_command.h"

#include <cstdlib>

#include "game/notation.h"
#include "core/format.h"
#include "engine/door_board.h"
#include "engine/endgame.h"
#include "engine/fen.h"
#include "platform/files.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

// The position is parsed anew for each line, so no answer depends on an earlier one. A line that
// will not parse and a side without a move both come back as ordinary text, which lets run_engine
// go on to the next line without a special case.
std::string engine_answer(const std::string& line, const EnginePlay& play) {
    engine::Position position;
    std::string error;
    if (!engine::parse_fen(line, position, error)) return "error: " + error;
    const engine::SearchResult result = engine::best_move(position, play.limits, play.level);
    if (!result.has_move) return "none";
    return format("%s %d depth %d nodes %lld ms %lld",
                  checkers::move_notation(engine::move_entry(result.move)).c_str(), result.score, result.depth,
                  static_cast<long long>(result.nodes), static_cast<long long>(result.ms));
}

namespace {

// A whole number from `low` to `high`.
bool read_count(const std::string& text, long long low, long long high, long long& value) {
    // Twelve digits at most keep the number well inside a long long, so atoll cannot overflow.
    // Leading zeros count towards the twelve, and a sign or a blank is refused below.
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoll(text.c_str());
    return value >= low && value <= high;
}

// --level N (1 to 10) and limits of the search, which replace the level's
// own; false for a word that is none of them.
bool parse_options(const std::vector<std::string>& words, EnginePlay& play, std::string& wrong) {
    // Collected apart from play.limits, so that one limit given drops all of the level's own,
    // while several limits given add up: "--depth 6 --nodes 5000" sets both.
    engine::SearchLimits limits;
    bool limits_given = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        long long n = 0;
        // An option at the end of the line gets an empty value, which read_count refuses, so the
        // option itself is reported as the wrong word. A bad value, as in "--depth x", is reported
        // by its option too.
        const std::string value = i + 1 < words.size() ? words[i + 1] : "";
        if (word == "--level" && read_count(value, 1, engine::k_top_level, n)) {
            play.level = static_cast<int>(n);
        } else if (word == "--depth" && read_count(value, 1, engine::k_max_depth, n)) {
            limits.depth = static_cast<int>(n);
        } else if ((word == "--movetime" || word == "--nodes") && read_count(value, 1, 1000000000000LL, n)) {
            (word == "--nodes" ? limits.nodes : limits.movetime_ms) = n;
        } else {
            wrong = word;
            return false;
        }
        limits_given = limits_given || word != "--level";
        // Steps over the value, which would otherwise be read as an option.
        ++i;
    }
    // Settled after the last word, so the order of options does not matter: "--depth 4 --level 3"
    // plays at level 3 with the depth limit 4.
    play.limits = limits_given ? limits : engine::level_limits(play.level);
    return true;
}

} // namespace

int run_engine_command(const std::vector<std::string>& words, const std::string&, ToolOutput& output) {
    EnginePlay play;
    std::string wrong;
    if (!parse_options(words, play, wrong)) {
        output.err += format("quorvel engine: what is \"%s\"?\nusage: quorvel engine %s\n", wrong.c_str(),
                             k_engine_arguments);
        return k_exit_usage;
    }
    return run_engine(play, platform::read_standard_input_line, platform::write_standard_output);
}

int run_engine(const EnginePlay& play, const std::function<bool(std::string&)>& read_line,
               const std::function<void(const std::string&)>& write) {
    engine::prepare_endgame_tables(); // before the first reply's clock starts
    std::string line;
    while (read_line(line)) write(engine_answer(line, play) + "\n");
    return 0;
}

} // namespace quorvel::tools
