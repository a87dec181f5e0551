// Reading the players and games of a data file for the web site. The
// player list is followed from the header's head; a record outside the
// file, of another type, misnumbered, with a broken filler, or met twice
// ends it with a fault that names the record.
#include "tools/site_data.h"

#include "league/ledger.h"
#include "league/state.h"

#include "core/format.h"
#include "datafile/store.h"
#include "tools/league_view.h"

namespace quorvel::tools {

namespace {

// The player and game lists both start from heads in this record, so read_site_data reads neither
// unless it passes. The header is record 0 and must say so itself.
bool header_is_sound(const DataImage& image) {
    const HeaderRecord header = image.header();
    return image.count() > 0 && header.record_number == 0 && header.record_type == type_header &&
           datafile::filler_is_intact(&header);
}

// The image's record n, in place; n is a record of the image.
const PlayerRecord* player_in(const DataImage& image, int n) {
    // The returned pointer aims into the image's own bytes, so it holds only as long as they stay
    // where they are.
    static_assert(alignof(PlayerRecord) <= k_record_size);
    return reinterpret_cast<const PlayerRecord*>(image.view().data() + static_cast<std::size_t>(n) * k_record_size);
}

// Returns the players met before the first fault, in list order. Record 0 is the header, so a link
// of 0 can serve as the end of the list.
std::vector<const PlayerRecord*> read_players(const DataImage& image, std::vector<std::string>& faults) {
    std::vector<const PlayerRecord*> players;
    std::vector<bool> seen(static_cast<std::size_t>(image.count()), false);
    for (int n = image.header().list_head[type_player]; n != 0;) {
        const PlayerRecord player = image.record<PlayerRecord>(n);
        // The order of the tests matters: the range test comes first, so that `seen` is never
        // indexed outside its bounds.
        const char* fault = !image.holds(n)                            ? "lies outside the file"
                            : seen[static_cast<std::size_t>(n)]        ? "is met a second time (the list loops)"
                            : player.record_number != n                ? "holds another record number"
                            : player.record_type != type_player        ? "is no player record"
                            : !datafile::filler_is_intact(&player)     ? "has a damaged filler"
                                                                       : nullptr;
        if (fault) {
            faults.push_back(
                format("The player list breaks at record %d, which %s; the players after it are not shown.", n, fault));
            break;
        }
        // Marked only once the record has passed. With links 4, 7, 4 the second visit to 4 is the
        // fault, and players 4 and 7 are kept.
        seen[static_cast<std::size_t>(n)] = true;
        players.push_back(player_in(image, n));
        n = player.next_record;
    }
    return players;
}

} // namespace

SiteData read_site_data(DataImage image) {
    SiteData data;
    // The image moves in before anything is read, because the player pointers must aim into the
    // image that `data` keeps.
    data.image = std::move(image);
    if (!header_is_sound(data.image)) {
        data.faults.push_back("The header of the data file could not be read, so neither players nor games are shown.");
        return data;
    }
    data.players = read_players(data.image, data.faults);
    const std::vector<int> games = game_list(data.image);
    for (int n : games) {
        SiteGame game;
        game.number = static_cast<int>(data.games.size()) + 1;
        game.record_number = n;
        game.record = data.image.record<GameRecord>(n);
        data.games.push_back(std::move(game));
    }
    // game_list stops at the first record that is no game of the list.
    const int next = games.empty() ? data.image.header().list_head[type_game]
                                   : data.image.record<RecordPrefix>(games.back()).next_record;
    // A complete list ends in 0. If 5 links to 9 and 9 to 12, which is no game, `games` holds 5
    // and 9, and `next` is 12, the record named here.
    if (next != 0)
        data.list_fault = format("The game list breaks at record %d, which is no game of the list; the games "
                                 "after it are not shown.",
                                 next);
    return data;
}

// Fills a copy and leaves `game` as it was, so the moves last only as long as the caller keeps the
// result.
SiteGame with_moves(const DataImage& image, const SiteGame& game) {
    SiteGame full = game;
    GameHistory history = game_history(image, full.record);
    full.moves = std::move(history.moves);
    if (!history.broken.empty())
        full.faults.push_back(
            format("The moves after move %zu could not be read: %s.", full.moves.size(), history.broken.c_str()));
    // Moves read before a break are still replayed, so one game can report two faults, the chain's
    // first.
    full.replayed = replay_positions(full.moves);
    if (!full.replayed.fault.empty()) full.faults.push_back(full.replayed.fault);
    return full;
}

// Needs the games already listed by read_site_data, as it matches them by record number. Standings
// are appended, so a second call on the same `data` would list the players twice.
void read_league_standings(const std::string& directory, const RolledBackFiles& rolled_back, SiteData& data) {
    const LeagueView view = read_league_view(directory, data.image, rolled_back);
    data.league = view.league;
    for (const LeaguePlayerView& player : view.players)
        data.league_players.push_back({player.player, player.won, player.lost, player.drawn, player.rating});
    for (SiteGame& game : data.games)
        if (const auto found = view.games.find(game.record_number); found != view.games.end())
            game.ended_by = found->second.ended_by;
}

} // namespace quorvel::tools
