// The league's round, and why it applies every packet exactly once.
//
// Two files change: the data file (through the game side, inside its
// journal's action) and the league's state (written whole and renamed).
// They cannot change in one step, so the order is fixed and each step is
// safe to repeat:
//
//  1. Files the last round left to write (state.files, state.notes) are
//     written first.
//  2. The inboxes are read. A packet that may not be used is moved to bad/
//     or newer/ at once; that changes no state. Every authentic packet
//     gives its acknowledgement (what it acknowledges leaves `waiting`). A
//     packet whose sequence is at most the link's `applied` is a duplicate;
//     one past applied + 1 is held in the state; applied + 1, and the held
//     ones that follow it, are due.
//  3. Each due packet is applied (game.apply, in the data file's open
//     action) or, on the hub, queued on the link to its destination, and
//     `applied` moves on. The game's own refusals are consumed too (the
//     sender needs the acknowledgement); their files are copied to bad/.
//  4. game.commit(): the data file's action ends, and the game side's
//     ledger with it. The data file now holds the actions, the state still
//     says they were not applied.
//  5. The packets due out are made into files to write (state.files) and
//     the state is saved: this is the moment the round stands.
//  6. The inbox files of step 2 are removed; state.files are written to the
//     outboxes (a dot-name, synced, renamed); the state is saved again
//     without them.
//
// A kill before step 4 ends leaves the data file and the state as they
// were: the packets are read again. A kill between 4 and 5 leaves the
// actions in the data file and the state behind: the packets are read and
// applied again, and the game side, idempotent by the action's place in the
// game, answers `applied` without changing anything; `applied` then moves
// on. A kill after 5 leaves inbox files that the next round drops as
// duplicates (or finds held already), and files to write that step 1
// writes again under the same names with the same bytes; a file written
// twice reaches the other side at most twice, and its second copy is a
// duplicate there. The hub's passing on is a change of the state alone, so
// it stands or falls with step 5; it queues each packet that comes whatever
// its place (a take back makes a game's places come again).
//
// The other way, a caller's own action stands in the data file first and is
// queued in the state after. queue_action lets an action be whose number
// (its place in its game, or the serial the game side gives it) it has
// queued already (state.queued, by origin and game), so the game side
// hands the league, before each round, every action of its league games
// past what the state has queued, read from the data file: an action whose
// queuing a kill cut off is queued by the next round, and none twice.
//
// The state is a file of its own rather than records of the data file, so
// that the data file, its checks, its repair and its upgrade stay as they
// are, and a board without a league has no trace of one.
#include "league/sync.h"

#include <algorithm>
#include <map>

#include "league/inbox.h"
#include "league/outbox.h"
#include "league/packet.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace quorvel::league {

namespace {

// The most packets a link holds for a predecessor: the state stays small
// whatever a sender does.
constexpr std::int64_t k_most_held = 1000;

struct Round {
    const std::string& directory;
    LeagueState& state;
    GameSide& game;
    SyncReport& report;
    std::vector<std::string> consumed; // inbox files to remove once the state stands
};

// The inbox folder's bad/ for a refused due packet of `link`.
void keep_refused(Round& round, const Link& link, const std::string& name, const std::string& text,
                  const std::string& reason) {
    const std::string folder = path_in(link.inbox, k_bad_folder);
    const std::string bad = path_in(folder, name);
    platform::make_directory(folder);
    round.state.files.push_back({bad, text});
    round.state.notes.push_back("League packet " + name + " from " + board_text(link.board) +
                                " refused, kept in " + bad + ": " + reason);
    ++round.report.refused;
}

// Applies or passes on one due packet of the link.
void deliver(Round& round, Link& link, const Packet& packet, const std::string& name, const std::string& text) {
    LeagueState& state = round.state;
    const Action& action = packet.action;
    if (state.hub && action.origin != link.board) {
        keep_refused(round, link, name, text, "it claims to come from " + board_text(action.origin));
    } else if (action.destination == state.self) {
        const Applied applied = round.game.apply(action);
        if (applied == Applied::applied) ++round.report.applied;
        if (applied == Applied::refused_illegal)
            keep_refused(round, link, name, text, "the game " + action.game + " cannot take its action");
        if (applied == Applied::refused_position)
            keep_refused(round, link, name, text,
                         "after its action the game " + action.game + " stands otherwise than it says");
    } else if (!state.hub) {
        keep_refused(round, link, name, text, "it is for " + board_text(action.destination) + ", not this board");
    } else if (const std::string fault = pass_on(state, action); !fault.empty()) {
        keep_refused(round, link, name, text, fault);
    } else {
        ++round.report.passed_on;
    }
    link.applied = packet.sequence;
    link.ack_owed = true;
    ++link.packets_in;
}

// Delivers the held packets that follow `applied`, in order.
void release_held(Round& round, Link& link) {
    for (;;) {
        auto next = std::find_if(link.held.begin(), link.held.end(),
                                 [&](const Held& h) { return h.sequence == link.applied + 1; });
        if (next == link.held.end()) return;
        const Held due = *next;
        link.held.erase(next);
        const ReadPacket read = read_packet(due.text);
        if (!authentic(read, link.key)) { // the state file was edited by hand
            keep_refused(round, link, due.file, due.text, "held in the league's state, it is no longer authentic");
            link.applied = due.sequence;
            continue;
        }
        deliver(round, link, read.packet, due.file, due.text);
    }
}

// Step 2 and 3 for one link's arrivals.
void take_in(Round& round, Link& link, std::vector<const Arrival*>& arrivals, std::int64_t now) {
    std::sort(arrivals.begin(), arrivals.end(),
              [](const Arrival* a, const Arrival* b) { return a->packet.sequence < b->packet.sequence; });
    for (const Arrival* arrival : arrivals) {
        const Packet& packet = arrival->packet;
        round.consumed.push_back(arrival->path);
        link.heard = now;
        const std::int64_t ack = std::min(packet.ack, link.next_sequence - 1);
        if (ack > link.acked) {
            link.acked = ack;
            std::erase_if(link.waiting, [&](const Waiting& w) { return w.sequence <= ack; });
        }
        if (packet.sequence == 0) continue;
        if (packet.sequence == link.applied + 1) {
            deliver(round, link, packet, arrival->name, arrival->text);
            release_held(round, link);
            continue;
        }
        const bool held = std::any_of(link.held.begin(), link.held.end(),
                                      [&](const Held& h) { return h.sequence == packet.sequence; });
        if (packet.sequence <= link.applied || held) {
            ++round.report.duplicates;
            link.ack_owed = true;
            continue;
        }
        if (packet.sequence > link.applied + k_most_held) continue; // it comes again, once there is room
        link.held.push_back({packet.sequence, arrival->name, arrival->text});
    }
    round.report.held += static_cast<int>(link.held.size());
}

bool save(Round& round) {
    if (save_state(round.directory, round.state)) return true;
    round.report.problems += state_path(round.directory) + " cannot be written: " + platform::last_error_text() + "\n";
    return false;
}

// Step 1 and the end of step 6.
void chores(Round& round) {
    if (round.state.files.empty() && round.state.notes.empty()) return;
    round.report.problems += do_chores(round.directory, round.state);
    if (save(round)) round.report.changed = true;
}

} // namespace

SyncReport sync(const std::string& directory, LeagueState& state, GameSide& game, std::int64_t now) {
    SyncReport report;
    Round round {directory, state, game, report, {}};
    chores(round); // what fails stays for the next round, and the rest goes on

    const Inbound inbound = read_inboxes(directory, state);
    report.refused = inbound.refused;
    report.newer = inbound.newer;
    std::map<std::size_t, std::vector<const Arrival*>> by_link;
    for (const Arrival& arrival : inbound.arrivals) by_link[arrival.link].push_back(&arrival);
    for (auto& [link, arrivals] : by_link) take_in(round, state.links[link], arrivals, now);
    game.commit();

    report.written = prepare_outgoing(state, now);
    if (inbound.arrivals.empty() && report.written == 0) return report;
    if (!save(round)) return report;
    report.changed = true;
    for (const std::string& path : round.consumed) platform::remove_file(path);
    chores(round);
    return report;
}

} // namespace quorvel::league
