// quorvel.lgt: one line per kept action, read and written through
// nlohmann-json.
#include "league/action_log.h"

#include <nlohmann/json.hpp>

#include <sstream>

#include "platform/files.h"

namespace quorvel::league {

namespace {

using Json = nlohmann::ordered_json;

std::string line_of(const Action& action) {
    return Json {{"origin", action.origin.tag}, {"game", action.game},    {"place", action.place},
                 {"action", action.text},       {"position", action.position}}
               .dump() +
           "\n";
}

std::int64_t places_kept(const ActionLog& log, const Action& action) {
    // apply lets a game's places in one after another, so the number of its kept actions is also
    // the last place kept.
    std::int64_t places = 0;
    for (const Action& kept : log.kept)
        if (kept.game == action.game) ++places;
    return places;
}

} // namespace

ActionLog open_action_log(const std::string& directory) {
    ActionLog log;
    log.path = platform::find_file(directory, k_action_log_name);
    std::string text;
    // A failed read gives an empty log, so every game then starts at place 1.
    if (!platform::read_plain_file(log.path, text, std::size_t {1} << 30)) return log;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const Json json = Json::parse(line, nullptr, false);
        if (!json.is_object()) continue; // a line cut short by a kill
        Action action;
        action.origin.tag = json.value("origin", "");
        action.game = json.value("game", "");
        action.place = json.value("place", std::int64_t {0});
        action.text = json.value("action", "");
        action.position = json.value("position", "");
        log.kept.push_back(action);
    }
    // What was read is in the file already; commit starts behind it.
    log.committed = log.kept.size();
    return log;
}

GameSide logging_game_side(ActionLog& log) {
    GameSide side;
    side.apply = [&log](const Action& action) {
        const std::int64_t places = places_kept(log, action);
        // With places 1 and 2 kept, another 2 counts as applied and is not kept again, 3 goes on
        // to the check of its position, and 4 is refused.
        if (action.place <= places) return Applied::applied;
        if (action.place > places + 1) return Applied::refused_illegal;
        if (action.position != std::to_string(action.place)) return Applied::refused_position;
        log.kept.push_back(action);
        return Applied::applied;
    };
    // The new lines go out in one append. committed moves on after it has succeeded, so a commit
    // that throws leaves the same actions to be written by the next one. The log is held by
    // reference and must outlive the GameSide.
    side.commit = [&log] {
        std::string lines;
        for (std::size_t i = log.committed; i < log.kept.size(); ++i) lines += line_of(log.kept[i]);
        if (!lines.empty() && !platform::append_file(log.path, lines))
            throw std::runtime_error(log.path + " cannot be written: " + platform::last_error_text());
        log.committed = log.kept.size();
    };
    return side;
}

} // namespace quorvel::league
