// The league's state, quorvel.lge beside the data file: the league, this
// board, its links to other boards with their keys and counters, the
// packets sent and not yet acknowledged, the packets that came before their
// predecessor, and the files still to write once the state stands. It is
// JSON, written whole under a temporary name, synced and renamed over the
// old one, so that a reader finds the old state or the new one, never half.
// A board that never joined a league has no such file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "league/action.h"
#include "league/boards.h"
#include "league/crypto.h"

namespace quorvel::league {

constexpr const char* k_state_name = "quorvel.lge";
constexpr int k_state_version = 1;

// A packet sent on a link and not yet acknowledged.
struct Waiting {
    std::int64_t sequence = 0;
    Action action;
    std::int64_t sent = 0; // when its last file was written, seconds since 1970
    std::string file;      // that file's name
};

// An authentic packet that came before its predecessor, as its file held it.
struct Held {
    std::int64_t sequence = 0;
    std::string file;
    std::string text;
};

struct Link {
    Board board;
    Key key {};
    std::string outbox; // the folders the mailer sends from and delivers to, for this board
    std::string inbox;
    std::int64_t next_sequence = 1; // of the next packet to this board
    std::int64_t acked = 0;         // the highest of ours it has applied
    std::int64_t applied = 0;       // the highest of its we have applied, in order
    bool ack_owed = false;          // something came that it has no acknowledgement of yet
    std::int64_t heard = 0;         // when its last authentic packet was read, 0 never
    std::int64_t packets_in = 0;    // its packets applied or passed on
    std::int64_t packets_out = 0;   // our packets to it, each sequence once
    std::vector<Waiting> waiting;
    std::vector<Held> held;
};

// A file to write once the state that names it stands.
struct Chore {
    std::string path;
    std::string text;
};

struct LeagueState {
    std::string league;
    Board self;
    bool hub = false;           // a member has one link, to the hub
    std::int64_t next_file = 1; // the counter of packet file names
    std::vector<Link> links;
    // The highest place queued of each game, by origin: "TAG game id".
    std::map<std::string, std::int64_t> queued;
    std::vector<Chore> files;       // written after the state that holds them stands
    std::vector<std::string> notes; // lines for quorvel.er1, likewise
};

// Where the state of the program's directory is ("" or ending in '/').
std::string state_path(const std::string& directory);
bool has_state(const std::string& directory);

// "" when the state was read, else why it could not be.
std::string load_state(const std::string& directory, LeagueState& state);
// Writes it whole and durably, the quiet note (league/quiet.h) removed
// first; false on a failure, the old state standing.
bool save_state(const std::string& directory, const LeagueState& state);

// The link to the board of that tag, or nullptr.
Link* link_to(LeagueState& state, const std::string& tag);

} // namespace quorvel::league
