// What comes in: the packet files in the inbox of every link, each read and
// judged. A file whose name is no packet's is left alone. A packet of a
// newer version is moved to the inbox's folder newer/, where it waits for
// the newer program; one that is malformed, for another league, from a
// board without a link (to this inbox), for another board, or whose MAC
// fails is moved to the inbox's folder bad/. Both are noted in quorvel.er1
// at once; neither is ever applied, and neither changes the state. The
// folders sit inside the inbox, so that the move is a rename whatever file
// system the mailer's folders are on.
#pragma once

#include <string>
#include <vector>

#include "league/packet.h"
#include "league/state.h"

namespace quorvel::league {

constexpr const char* k_bad_folder = "bad";
constexpr const char* k_newer_folder = "newer";

// An authentic packet in the inbox of state.links[link].
struct Arrival {
    std::size_t link = 0;
    std::string path;
    std::string name;
    std::string text;
    Packet packet;
};

struct Inbound {
    std::vector<Arrival> arrivals;
    int refused = 0; // moved to bad/
    int newer = 0;   // moved to newer/
};

Inbound read_inboxes(const std::string& directory, const LeagueState& state);

// Moves the file into the folder (made when missing) of its inbox, under its
// name or, when that is taken, the name with .1, .2 ... after it, and notes
// the reason in quorvel.er1 of the program's directory.
void refuse_file(const std::string& directory, const std::string& path, const char* folder,
                 const std::string& reason);

// The packet files in a folder: their count, for the status.
int packet_files_in(const std::string& folder);

} // namespace quorvel::league
