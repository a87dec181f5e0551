// The game side's ledger, quorvel.lgg beside the data file: the league's
// players (this board's and the others', each known as "Name@TAG", TAG his
// board's), and every league game of this board's players with the actions
// both boards have made in it, in the order of their places. The data file
// holds the games as the door plays them; the ledger says which of them are
// league games and what of them has been exchanged. It is JSON, written
// whole with the round's action of the data file (Store::write_with_action):
// a kill leaves both as they were or both as the round left them. Between
// rounds the data file may be ahead of it by what callers did, never behind
// (league/data_side.h says how the difference is taken up).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel::league {

constexpr const char* k_ledger_name = "quorvel.lgg";
constexpr int k_ledger_version = 3;

struct RosterEntry {
    std::string id;       // Name@TAG
    std::string address;  // his board's
    int user_number = 0;  // of his record here: -2 and below for another board's player
    int won = 0, lost = 0, drawn = 0; // his league figures, as his board last told them
    double rating = 1500; // Elo over league games, reckoned by his board
    std::int64_t changed = 0; // the roster clock when this last changed
};

// One action of a league game, as both boards number it.
struct Logged {
    std::int64_t place = 0;
    bool local = false;   // made by this board's player
    std::string text;     // the action's text, JSON (league/data_side.cpp)
    std::string position; // the game's position after it
    // The number of this board's action as it was handed to the league,
    // by which the league's state knows what it has queued: its place, or
    // past the game's last number when that is higher (a take back makes
    // places come again, numbers never). 0 for the other board's.
    std::int64_t serial = 0;
};

enum class GameStage { challenged, running, ended };

// A message of a league game that is still unread: one this board's player
// sent (its note in his chain here), or one his opponent sent (its note in
// the chain of messages waiting for him). `place` is its place among the
// game's messages.
struct Message {
    std::int64_t place = 0;
    int note = 0;     // its note record here; 0 for one of an older ledger, until its note is found
    std::string text; // the note's text, which tells it from a later note in that record
};

struct LeagueGame {
    std::string id;             // TAG-n, TAG the challenger's board
    std::string home;           // the tag of the challenged player's board
    std::string remote_board;   // the other board's tag
    std::string remote_address; // and address
    std::string local_player;   // Name@TAG of this board's player
    std::string remote_player;  // and of his opponent
    bool local_challenger = false;
    GameStage stage = GameStage::challenged;
    int challenge = 0;          // its challenge record here while it has one
    int game = 0;               // its game record here once accepted
    std::uint32_t started = 0;  // that record's started_time, which tells it from a later game in the record
    std::string result;         // the local player's "won", "lost", "drawn"; "refused", "retracted"
    std::string ended_by;       // "abandoned", "stopped: why" ... for an end of the league's
    std::int64_t heard = 0;     // when the other board's last action of it came (its start before)
    std::vector<Logged> actions;
    std::int64_t handed = 0;    // the last serial of this board's actions in it, taken back or not
    int messages_out = 0;       // the places of the game's messages this board has sent
    int messages_in = 0;        // and of those it has applied from the other board
    std::vector<Message> sent;     // this board's player's messages not known to be read
    std::vector<Message> received; // his opponent's messages not yet read here
    // This board's message actions (place and text) until the league's state
    // is known to hold them: a round killed after the ledger stood and before
    // the state did queues them again.
    std::vector<Logged> messages_going;
    // The players' ratings as the game began, which its end is reckoned
    // from on both boards alike; 0 when the other board did not say.
    double local_rating = 0;
    double remote_rating = 0;
    double rating_change = 0;   // what its end did to the local player's rating
};

struct Ledger {
    std::int64_t next_game = 1;    // the counter of this board's challenge ids
    std::int64_t next_roster = 1;  // the place of this board's next roster announcement
    std::int64_t roster_clock = 0; // counts changes of the roster
    std::vector<RosterEntry> roster;
    std::vector<LeagueGame> games;
    // By link's tag, the roster clock up to which it has been told.
    std::map<std::string, std::int64_t> roster_sent;
    // What to tell this board's players at their next visit, by Name@TAG.
    std::map<std::string, std::vector<std::string>> tidings;
};

std::string ledger_path(const std::string& directory);
// The most a ledger's file is read of.
constexpr std::size_t k_ledger_size_limit = std::size_t {1} << 30;

// "" when read (a missing file is an empty ledger), else why not.
std::string load_ledger(const std::string& directory, Ledger& ledger);
// The same for the text of the file at `path`.
std::string parse_ledger(const std::string& path, const std::string& text, Ledger& ledger);
// Written whole and renamed into place, the quiet note removed first: for a
// change of the ledger alone, outside a round.
bool save_ledger(const std::string& directory, const Ledger& ledger);
// The file's text of the ledger.
std::string ledger_text(const Ledger& ledger);

RosterEntry* roster_entry(Ledger& ledger, const std::string& id);
const RosterEntry* roster_by_number(const Ledger& ledger, int user_number);
LeagueGame* league_game(Ledger& ledger, const std::string& id);
// The league game whose game record here is n, not yet ended.
LeagueGame* game_in_record(Ledger& ledger, int game_record);

// "Name@TAG" and its parts.
std::string player_id(const std::string& name, const std::string& tag);
std::string tag_of_id(const std::string& id);
std::string name_of_id(const std::string& id);

} // namespace quorvel::league
