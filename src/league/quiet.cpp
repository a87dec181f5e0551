// The quiet note through nlohmann-json, and the look into the inboxes.
#include "league/quiet.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "league/outbox.h"
#include "league/packet_names.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace quorvel::league {

namespace {

using Json = nlohmann::json;

// The note is one short array, quick to read: the count, the first resend,
// the state's name and mark, the ledger's, the inboxes, the players with
// tidings.
Json mark_json(const platform::FileMark& m) {
    return Json::array({m.device, m.inode, m.length, m.modified_ns, m.changed_ns});
}
platform::FileMark mark_of(const Json& json) {
    return {json.at(0).get<std::int64_t>(), json.at(1).get<std::int64_t>(), json.at(2).get<std::int64_t>(),
            json.at(3).get<std::int64_t>(), json.at(4).get<std::int64_t>()};
}

std::string note_text(const QuietNote& note) {
    return Json::array({note.changes, note.resend_at, note.state_name, mark_json(note.state_mark), note.ledger_name,
                        mark_json(note.ledger_mark), note.inboxes, note.tidings})
               .dump() +
           "\n";
}

QuietNote note_of(const Json& json) {
    if (json.size() != 8) throw std::invalid_argument("no quiet note");
    return {json.at(0).get<std::uint32_t>(),           json.at(1).get<std::int64_t>(),
            json.at(2).get<std::string>(),             json.at(4).get<std::string>(),
            mark_of(json.at(3)),                       mark_of(json.at(5)),
            json.at(6).get<std::vector<std::string>>(), json.at(7).get<std::vector<std::string>>()};
}

constexpr const char* k_temporary_name = ".quorvel-lgq.new";
constexpr std::size_t k_note_size_limit = std::size_t {1} << 20;

// Nothing is left for the next round but what comes in or falls due.
bool left_nothing(const LeagueState& state) {
    if (!state.files.empty() || !state.notes.empty()) return false;
    for (const Link& link : state.links) {
        if (link.ack_owed) return false;
        for (const Waiting& waiting : link.waiting)
            if (waiting.file.empty()) return false;
    }
    return true;
}

std::int64_t first_resend(const LeagueState& state) {
    std::int64_t first = 0;
    for (const Link& link : state.links)
        for (const Waiting& waiting : link.waiting)
            if (first == 0 || waiting.sent + k_resend_seconds < first) first = waiting.sent + k_resend_seconds;
    return first;
}

bool holds_packet_file(const std::string& folder) {
    const std::vector<std::string> names = platform::directory_entries(folder.empty() ? "." : folder);
    return std::any_of(names.begin(), names.end(), is_packet_file_name);
}

} // namespace

std::optional<QuietNote> standing_note(const std::string& directory) {
    std::string text;
    if (!platform::read_plain_file(directory + k_quiet_name, text, k_note_size_limit)) return std::nullopt;
    QuietNote note;
    try {
        note = note_of(Json::parse(text));
    } catch (const std::exception&) { // cut short by a crash, or edited
        return std::nullopt;
    }
    if (note.state_mark.length < 0 || platform::file_mark(directory + note.state_name) != note.state_mark ||
        platform::file_mark(directory + note.ledger_name) != note.ledger_mark)
        return std::nullopt;
    return note;
}

bool nothing_to_do(const QuietNote& note, std::uint32_t changes, std::int64_t now) {
    if (changes != note.changes || (note.resend_at != 0 && now >= note.resend_at)) return false;
    return std::none_of(note.inboxes.begin(), note.inboxes.end(), holds_packet_file);
}

void note_round(const std::string& directory, const LeagueState& state, const Ledger& ledger, std::uint32_t changes) {
    if (changes == 0 || !left_nothing(state)) {
        forget_quiet(directory);
        return;
    }
    QuietNote note;
    note.changes = changes;
    note.resend_at = first_resend(state);
    note.state_name = state_path(directory).substr(directory.size());
    note.state_mark = platform::file_mark(directory + note.state_name);
    note.ledger_name = ledger_path(directory).substr(directory.size());
    note.ledger_mark = platform::file_mark(directory + note.ledger_name);
    for (const Link& link : state.links)
        if (std::find(note.inboxes.begin(), note.inboxes.end(), link.inbox) == note.inboxes.end())
            note.inboxes.push_back(link.inbox);
    for (const auto& [player, tidings] : ledger.tidings)
        if (!tidings.empty()) note.tidings.push_back(player);
    if (!platform::write_cache_file(directory + k_temporary_name, directory + k_quiet_name, note_text(note)))
        forget_quiet(directory);
}

void forget_quiet(const std::string& directory) { platform::remove_file(directory + k_quiet_name); }

} // namespace quorvel::league
