// Queuing, resending and writing packets.
#include "league/outbox.h"

#include <map>

#include "datafile/error_log.h"
#include "league/packet.h"
#include "league/packet_names.h"
#include "platform/files.h"

namespace quorvel::league {

namespace {

// The acknowledgement is read from the link when the file is built, so a packet sent again carries
// a newer one than its first sending did. With sequence 0 the action stays empty, and packet_text
// writes none of its fields.
Packet packet_on(const LeagueState& state, const Link& link, std::int64_t sequence, const Action& action) {
    Packet packet;
    packet.league = state.league;
    packet.sender = state.self;
    packet.recipient = link.board;
    packet.sequence = sequence;
    packet.ack = link.applied;
    if (sequence > 0) packet.action = action;
    return packet;
}

void add_file(LeagueState& state, Link& link, const std::string& name, const Packet& packet) {
    state.files.push_back({path_in(link.outbox, name), packet_text(packet, link.key)});
    // Any packet on the link carries link.applied, so one with an action pays the debt too and
    // prepare_outgoing adds no bare acknowledgement after it.
    link.ack_owed = false;
}

} // namespace

std::string path_in(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

// The link towards the action's destination, or nullptr; `fault` says why not.
Link* link_for(LeagueState& state, const Action& action, std::string& fault) {
    fault = action_fault(action);
    if (!fault.empty()) return nullptr;
    // A member sends everything over its first link, whatever the destination, so its list of
    // links must not be empty. The hub looks the link up by tag and then asks for the whole board
    // to be equal: a known tag with another address is refused.
    Link* link = state.hub ? link_to(state, action.destination.tag) : &state.links.front();
    if (link && (!state.hub || link->board == action.destination)) return link;
    fault = "no link leads to " + board_text(action.destination);
    return nullptr;
}

void enqueue(Link& link, const Action& action) {
    // The empty file name and the time 0 mark a packet never yet written, which prepare_outgoing
    // takes up whatever the clock says.
    link.waiting.push_back({link.next_sequence++, action, 0, ""});
    ++link.packets_out;
}

} // namespace

std::string queue_action(LeagueState& state, const Action& action, std::int64_t number) {
    std::string fault;
    Link* link = link_for(state, action, fault);
    // The link is sought before the count is touched: an action that cannot go leaves the count as
    // it was and can be queued later under the same number.
    if (!link) return fault;
    // A game not seen before starts at 0 here, so numbers must start from 1. With 5 queued, 5 or 3
    // returns "" and adds nothing, while 6 is queued and becomes the new count.
    std::int64_t& queued = state.queued[action.origin.tag + " " + action.game];
    if (number <= queued) return "";
    queued = number;
    enqueue(*link, action);
    return "";
}

std::string queue_action(LeagueState& state, const Action& action) { return queue_action(state, action, action.place); }

std::string pass_on(LeagueState& state, const Action& action) {
    std::string fault;
    Link* link = link_for(state, action, fault);
    if (link) enqueue(*link, action);
    return fault;
}

int prepare_outgoing(LeagueState& state, std::int64_t now) {
    const std::size_t before = state.files.size();
    for (Link& link : state.links) {
        for (Waiting& waiting : link.waiting) {
            // A packet sent at 1000 is passed over until 87400. It then gets a new file name, but
            // keeps its sequence.
            if (!waiting.file.empty() && now - waiting.sent < k_resend_seconds) continue;
            waiting.file = packet_file_name(state.next_file++);
            waiting.sent = now;
            add_file(state, link, waiting.file, packet_on(state, link, waiting.sequence, waiting.action));
        }
        // This must follow the loop over the waiting packets, as add_file clears ack_owed there.
        // The bare acknowledgement is not put in link.waiting, so it is never sent again by
        // itself.
        if (link.ack_owed) add_file(state, link, packet_file_name(state.next_file++), packet_on(state, link, 0, {}));
    }
    // Files left from an earlier do_chores may still be in the list; only those added now are
    // counted.
    return static_cast<int>(state.files.size() - before);
}

std::string do_chores(const std::string& directory, LeagueState& state) {
    std::string failed;
    std::vector<Chore> left;
    // The files written, by folder: each folder's names are synced once.
    std::map<std::string, std::vector<const Chore*>> written;
    for (const Chore& chore : state.files) {
        const std::size_t slash = chore.path.rfind('/');
        // For "out/0000001A.QVL" name_at is 4, the folder "out/" and the temporary name
        // "out/.0000001A.QVL", in the same folder so that a rename can complete it.
        const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
        const std::string folder = chore.path.substr(0, name_at);
        const std::string temporary = folder + "." + chore.path.substr(name_at);
        if (platform::write_file_of_many(temporary, chore.path, chore.text)) {
            written[folder].push_back(&chore);
            continue;
        }
        failed += chore.path + " cannot be written: " + platform::last_error_text() + "\n";
        left.push_back(chore);
    }
    for (const auto& [folder, chores] : written) {
        if (platform::sync_directory(folder) == 0) continue;
        failed += (folder.empty() ? "." : folder) + " cannot be synced: " + platform::last_error_text() + "\n";
        for (const Chore* chore : chores) left.push_back(*chore); // written again, under the same name
    }
    // Only now may the list be replaced: `written` points into state.files up to the end of the
    // loop above.
    state.files = std::move(left);
    for (const std::string& note : state.notes) datafile::log_line_in(directory, note);
    state.notes.clear();
    return failed;
}

} // namespace quorvel::league
