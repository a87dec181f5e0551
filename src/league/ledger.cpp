// The ledger through nlohmann-json, written as the league's state is.
#include "league/ledger.h"

#include <nlohmann/json.hpp>

#include "league/quiet.h"
#include "platform/files.h"

namespace quorvel::league {

// Loads, saves and searches the ledger, kept as JSON with a version beside it. load_ledger reads
// the file and parse_ledger turns its text into a Ledger, bringing older versions up to date; both
// return an empty string on success and otherwise a message. The finders return pointers into the
// ledger passed in, or null when nothing matches. A key absent from the file takes its field's
// default, and an unknown stage is read as challenged.
NLOHMANN_JSON_SERIALIZE_ENUM(GameStage, {{GameStage::challenged, "challenged"},
                                         {GameStage::running, "running"},
                                         {GameStage::ended, "ended"}})
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RosterEntry, id, address, user_number, won, lost, drawn, rating,
                                                changed)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Logged, place, local, text, position, serial)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Message, place, note, text)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LeagueGame, id, home, remote_board, remote_address, local_player, remote_player,
                                                local_challenger, stage, challenge, game, started, result,
                                                ended_by, heard, actions, handed, messages_out, messages_in,
                                                sent, received, messages_going, local_rating, remote_rating, rating_change)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Ledger, next_game, next_roster, roster_clock, roster, games, roster_sent,
                                                tidings)

namespace {

constexpr const char* k_temporary_name = ".quorvel-lgg.new";

} // namespace

std::string ledger_path(const std::string& directory) { return platform::find_file(directory, k_ledger_name); }

std::string load_ledger(const std::string& directory, Ledger& ledger) {
    const std::string path = ledger_path(directory);
    ledger = Ledger {};
    // No file is no fault: the caller gets an empty ledger.
    if (platform::entry_kind(path) == platform::Entry::none) return "";
    std::string text;
    if (!platform::read_plain_file(path, text, k_ledger_size_limit))
        return path + ": the league's games cannot be read: " + platform::last_error_text();
    return parse_ledger(path, text, ledger);
}

std::string parse_ledger(const std::string& path, const std::string& text, Ledger& ledger) {
    ledger = Ledger {};
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        // Checked before the ledger itself is read, so that a newer layout is reported as such and
        // not as damage.
        const int version = json.at("version").get<int>();
        if (version > k_ledger_version)
            return path + ": written by a newer version of Quorvel, which must be run instead";
        ledger = json.at("ledger").get<Ledger>();
        if (version == 1) // it counted messages only: they are the first sent, the last received
            for (LeagueGame& game : ledger.games) {
                // With messages_out 3 and messages_in 5 this makes sent places 1, 2 and 3 but a
                // single received entry, at place 0.
                for (int place = 1; place <= game.messages_out; ++place) game.sent.push_back({place, 0, ""});
                if (game.messages_in > 0) game.received.push_back({0, 0, ""});
            }
        // The last local action decides handed: with local actions at places 1 and 3 and another
        // board's at 2, the serials become 1 and 3 and handed 3. A version 1 ledger passes through
        // here too.
        if (version < 3) // the state knew this board's actions by their places
            for (LeagueGame& game : ledger.games)
                for (Logged& logged : game.actions)
                    if (logged.local) game.handed = logged.serial = logged.place;
    } catch (const std::exception& fault) {
        return path + ": the league's games are damaged (" + fault.what() + "); restore them from a backup";
    }
    return "";
}

std::string ledger_text(const Ledger& ledger) {
    const nlohmann::json json {{"version", k_ledger_version}, {"ledger", ledger}};
    return json.dump(1) + "\n";
}

bool save_ledger(const std::string& directory, const Ledger& ledger) {
    // Comes before the write, so it is done even when the write fails.
    forget_quiet(directory);
    // The temporary name is joined on without a slash, so directory must end in one or be empty.
    return platform::write_file_whole(directory + k_temporary_name, ledger_path(directory), ledger_text(ledger));
}

RosterEntry* roster_entry(Ledger& ledger, const std::string& id) {
    for (RosterEntry& entry : ledger.roster)
        if (entry.id == id) return &entry;
    return nullptr;
}

const RosterEntry* roster_by_number(const Ledger& ledger, int user_number) {
    // Number 0 finds nothing, even when an entry has it.
    for (const RosterEntry& entry : ledger.roster)
        if (entry.user_number == user_number && user_number != 0) return &entry;
    return nullptr;
}

LeagueGame* league_game(Ledger& ledger, const std::string& id) {
    for (LeagueGame& game : ledger.games)
        if (game.id == id) return &game;
    return nullptr;
}

LeagueGame* game_in_record(Ledger& ledger, int game_record) {
    // An ended game is passed over even when it still has this record number, so it cannot hide
    // another game in that record.
    for (LeagueGame& game : ledger.games)
        if (game.stage != GameStage::ended && game.game == game_record) return &game;
    return nullptr;
}

std::string player_id(const std::string& name, const std::string& tag) { return name + "@" + tag; }

std::string tag_of_id(const std::string& id) {
    // The last @ divides, so a name may hold one itself: "A@B@NORTH" gives the tag NORTH and, in
    // name_of_id, the name A@B.
    const std::size_t at = id.rfind('@');
    return at == std::string::npos ? "" : id.substr(at + 1);
}

// Without an @, rfind gives npos and the whole id is the name.
std::string name_of_id(const std::string& id) { return id.substr(0, id.rfind('@')); }

} // namespace quorvel::league
