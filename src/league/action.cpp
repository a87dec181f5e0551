// The check that an action's texts fit a packet.
#include "league/action.h"

#include <nlohmann/json.hpp>

namespace quorvel::league {

namespace {

std::string text_fault(const char* what, const std::string& text, std::size_t limit, bool may_be_empty) {
    if (text.empty() && !may_be_empty) return std::string(what) + " is empty";
    if (text.size() > limit) return std::string(what) + " is longer than " + std::to_string(limit) + " bytes";
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return std::string(what) + " holds a control character";
    // dump() throws on a string that is not valid UTF-8, so the library's own serialiser makes the
    // check; what it writes is thrown away.
    try {
        (void)nlohmann::json(text).dump();
    } catch (const nlohmann::json::exception&) {
        return std::string(what) + " is not UTF-8";
    }
    return "";
}

} // namespace

std::string action_fault(const Action& action) {
    if (action.place < 1) return "the place in the game is below 1";
    // All three texts are checked before the loop starts, and the first fault in this order is the
    // one returned. An empty position passes; an empty id or action does not.
    for (const std::string& fault : {text_fault("the game id", action.game, k_game_id_limit, false),
                                     text_fault("the action", action.text, k_action_limit, false),
                                     text_fault("the position", action.position, k_position_limit, true)})
        if (!fault.empty()) return fault;
    return "";
}

} // namespace quorvel::league
