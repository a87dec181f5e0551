// The state file through nlohmann-json, and its crash-safe writing. It
// holds the links' keys: only its owner and group may read it.
#include "league/state.h"

#include <nlohmann/json.hpp>

#include "league/quiet.h"
#include "platform/files.h"

namespace quorvel::league {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* k_temporary_name = ".quorvel-lge.new";

Json board_json(const Board& board) { return Json {{"address", board.address}, {"tag", board.tag}}; }
// `at` throws when a name is missing and `get` when the type is wrong. The readers below rely on
// the same, and load_state turns the throw into its fault text.
Board board_of(const Json& json) { return {json.at("address").get<std::string>(), json.at("tag").get<std::string>()}; }

Json action_json(const Action& action) {
    return Json {{"origin", board_json(action.origin)}, {"destination", board_json(action.destination)},
                 {"game", action.game},   {"place", action.place},
                 {"action", action.text}, {"position", action.position}};
}
Action action_of(const Json& json) {
    // The values are matched to Action's members by position, so a reordering of the members must
    // be followed here.
    return {board_of(json.at("origin")),      board_of(json.at("destination")),    json.at("game").get<std::string>(),
            json.at("place").get<std::int64_t>(), json.at("action").get<std::string>(),
            json.at("position").get<std::string>()};
}

// Every name written here is required by link_of, so a field added to both makes state files
// without it fail to load, unless the reader allows for its absence.
Json link_json(const Link& link) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json waiting = Json::array();
    for (const Waiting& w : link.waiting)
        waiting.push_back({{"sequence", w.sequence}, {"sent", w.sent}, {"file", w.file}, {"action", action_json(w.action)}});
    Json held = Json::array();
    for (const Held& h : link.held) held.push_back({{"sequence", h.sequence}, {"file", h.file}, {"text", h.text}});
    return Json {{"board", board_json(link.board)}, {"key", key_text(link.key)},
                 {"outbox", link.outbox},            {"inbox", link.inbox},
                 {"next_sequence", link.next_sequence}, {"acked", link.acked},
                 {"applied", link.applied},          {"ack_owed", link.ack_owed},
                 {"heard", link.heard},              {"packets_in", link.packets_in},
                 {"packets_out", link.packets_out},  {"waiting", waiting},
                 {"held", held}};
}

Link link_of(const Json& json) {
    Link link;
    link.board = board_of(json.at("board"));
    const auto key = key_of(json.at("key").get<std::string>());
    // One bad key fails the whole load; the link is not skipped, as a later save would then drop
    // it from the file.
    if (!key) throw std::invalid_argument("a link's key is no key");
    link.key = *key;
    link.outbox = json.at("outbox").get<std::string>();
    link.inbox = json.at("inbox").get<std::string>();
    link.next_sequence = json.at("next_sequence").get<std::int64_t>();
    link.acked = json.at("acked").get<std::int64_t>();
    link.applied = json.at("applied").get<std::int64_t>();
    link.ack_owed = json.at("ack_owed").get<bool>();
    link.heard = json.at("heard").get<std::int64_t>();
    link.packets_in = json.at("packets_in").get<std::int64_t>();
    link.packets_out = json.at("packets_out").get<std::int64_t>();
    // The values follow the order of Waiting's members, which differs from the order in the file;
    // reading by name makes that harmless.
    for (const Json& w : json.at("waiting"))
        link.waiting.push_back({w.at("sequence").get<std::int64_t>(), action_of(w.at("action")),
                                w.at("sent").get<std::int64_t>(), w.at("file").get<std::string>()});
    for (const Json& h : json.at("held"))
        link.held.push_back({h.at("sequence").get<std::int64_t>(), h.at("file").get<std::string>(),
                             h.at("text").get<std::string>()});
    return link;
}

Json state_json(const LeagueState& state) {
    Json links = Json::array();
    for (const Link& link : state.links) links.push_back(link_json(link));
    Json files = Json::array();
    for (const Chore& chore : state.files) files.push_back({{"path", chore.path}, {"text", chore.text}});
    // The version written is the program's own, whatever version the loaded file bore.
    return Json {{"version", k_state_version}, {"league", state.league}, {"self", board_json(state.self)},
                 {"hub", state.hub},           {"next_file", state.next_file}, {"links", links},
                 {"queued", state.queued},    {"files", files},             {"notes", state.notes}};
}

} // namespace

std::string state_path(const std::string& directory) { return platform::find_file(directory, k_state_name); }

bool has_state(const std::string& directory) {
    // Anything found under the name counts, even if it cannot be read as a file, so that
    // league_round goes on to load_state and reports a fault instead of taking the board to be in
    // no league.
    return platform::entry_kind(state_path(directory)) != platform::Entry::none;
}

std::string load_state(const std::string& directory, LeagueState& state) {
    const std::string path = state_path(directory);
    std::string text;
    if (!platform::read_plain_file(path, text, std::size_t {1} << 30))
        return path + ": the league's state cannot be read: " + platform::last_error_text();
    // With exceptions turned off, text that is no JSON gives a discarded value. That is no object
    // either, so the test below catches both cases.
    const Json json = Json::parse(text, nullptr, false);
    try {
        if (!json.is_object()) throw std::invalid_argument("it is no JSON object");
        // The version is judged before any other field is read, since a newer layout may lack or
        // change them. At this point the caller's state is still untouched.
        if (json.at("version").get<int>() > k_state_version)
            return path + ": written by a newer version of Quorvel, which must be run instead";
        // Clearing first keeps the push_backs below from adding to links and files the caller
        // already had. A throw after this leaves the state partly filled, so it must not be used
        // or saved when a fault is returned.
        state = LeagueState {};
        state.league = json.at("league").get<std::string>();
        state.self = board_of(json.at("self"));
        state.hub = json.at("hub").get<bool>();
        state.next_file = json.at("next_file").get<std::int64_t>();
        for (const Json& link : json.at("links")) state.links.push_back(link_of(link));
        state.queued = json.at("queued").get<std::map<std::string, std::int64_t>>();
        for (const Json& chore : json.at("files"))
            state.files.push_back({chore.at("path").get<std::string>(), chore.at("text").get<std::string>()});
        state.notes = json.at("notes").get<std::vector<std::string>>();
    } catch (const std::exception& fault) {
        return path + ": the league's state is damaged (" + fault.what() + "); restore it from a backup";
    }
    return "";
}

bool save_state(const std::string& directory, const LeagueState& state) {
    // In this order a kill between the two steps costs no more than a full round; the other way
    // round, an older note could be left beside the new state.
    forget_quiet(directory);
    // The directory is joined to the name without a separator, so it must be empty or end in '/'.
    return platform::write_file_whole(directory + k_temporary_name, state_path(directory),
                                      state_json(state).dump(1) + "\n", true);
}

// The pointer goes into `state.links` and is good only until that vector grows or the state is
// loaded anew. Should two links bear the same tag, the first is given.
Link* link_to(LeagueState& state, const std::string& tag) {
    for (Link& link : state.links)
        if (link.board.tag == tag) return &link;
    return nullptr;
}

} // namespace quorvel::league
