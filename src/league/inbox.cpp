// Reading the inboxes and refusing what must not be applied.
#include "league/inbox.h"

#include <algorithm>

#include "datafile/error_log.h"
#include "league/outbox.h"
#include "league/packet_names.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace quorvel::league {

namespace {

// Turns the inbox folders of the league's links into a list of packets that passed the checks, and
// moves the others out of the way. read_inboxes goes through each distinct folder once, parses the
// packet files and has judge match each to a link, whose key then proves the MAC. A packet that
// fails goes to refuse_file, which logs the reason and moves the file; one that passes stays in
// its inbox, with its path in the arrival. The state is only read here.
constexpr int k_most_same_names = 1000;

// Makes "in/" and "in" the same folder, so that links that differ only in this still share one
// reading.
std::string folder_key(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// "" when the packet read from the inbox of those links may be used; its
// link in `link`.
std::string judge(const LeagueState& state, const std::vector<std::size_t>& links, const ReadPacket& read,
                  std::size_t& link) {
    const Packet& packet = read.packet;
    if (packet.league != state.league) return "it is for the league " + packet.league + ", not " + state.league;
    auto from = std::find_if(links.begin(), links.end(),
                             [&](std::size_t i) { return state.links[i].board == packet.sender; });
    if (from == links.end()) {
        // Looks through all links, not only this inbox's, so that a known board writing to the
        // wrong inbox gets a reason that names the right one.
        for (const Link& other : state.links)
            if (other.board == packet.sender)
                return "it is from " + board_text(packet.sender) + ", whose packets come to " + other.inbox;
        return "it is from " + board_text(packet.sender) + ", a board without a link";
    }
    // Set before the recipient and the MAC are checked, as the key comes from this link; the
    // caller may use it only when the answer is empty.
    link = *from;
    if (packet.recipient != state.self) return "it is for " + board_text(packet.recipient) + ", not this board";
    if (!authentic(read, state.links[link].key))
        return "its MAC is wrong: it was changed on the way, or made with another key";
    return "";
}

} // namespace

void refuse_file(const std::string& directory, const std::string& path, const char* folder,
                 const std::string& reason) {
    const std::size_t slash = path.rfind('/');
    const std::string inbox = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string target_folder = path_in(inbox, folder);
    std::string target = path_in(target_folder, name);
    datafile::log_line_in(directory, "League packet " + path + " refused, moved to " + target_folder + ": " + reason);
    if (!platform::make_directory(target_folder)) return;
    // The first try is the plain name, the later ones name.1 to name.999. Only a taken name leads
    // to another try; success and any other failure both end the loop.
    for (int n = 1; n <= k_most_same_names; ++n) {
        if (platform::rename_if_new(path, target) != platform::Placed::already_there) return;
        target = path_in(target_folder, name + "." + std::to_string(n));
    }
}

Inbound read_inboxes(const std::string& directory, const LeagueState& state) {
    Inbound inbound;
    std::vector<std::string> folders;
    for (const Link& link : state.links)
        if (std::find(folders.begin(), folders.end(), folder_key(link.inbox)) == folders.end())
            folders.push_back(folder_key(link.inbox));
    for (const std::string& folder : folders) {
        std::vector<std::size_t> links;
        for (std::size_t i = 0; i < state.links.size(); ++i)
            if (folder_key(state.links[i].inbox) == folder) links.push_back(i);
        std::vector<std::string> names = platform::directory_entries(folder.empty() ? "." : folder);
        // Sorted so that arrivals come in name order within a folder, whatever order the system
        // lists them in.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = path_in(folder, name);
            if (!is_packet_file_name(name)) continue;
            std::string text;
            // Only a regular file is read, a link not followed; gone
            // meanwhile, or no regular file, it is passed over.
            if (!platform::read_plain_file(path, text, k_packet_size_limit + 1)) continue;
            const ReadPacket read = read_packet(text);
            // Comes before judge: a newer packet is set aside on its version alone.
            if (read.reading == Reading::newer) {
                refuse_file(directory, path, k_newer_folder,
                            "it is of version " + std::to_string(read.packet.version) +
                                " of the league's packets, newer than this program's; kept for a newer Quorvel");
                ++inbound.newer;
                continue;
            }
            std::size_t link = 0;
            const std::string fault = read.reading == Reading::malformed ? read.reason : judge(state, links, read, link);
            if (!fault.empty()) {
                refuse_file(directory, path, k_bad_folder, fault);
                ++inbound.refused;
                continue;
            }
            // link is an index into state.links, so the arrivals hold good only while that list
            // keeps its order.
            inbound.arrivals.push_back({link, path, name, text, read.packet});
        }
    }
    return inbound;
}

int packet_files_in(const std::string& folder) {
    int count = 0;
    for (const std::string& name : platform::directory_entries(folder))
        count += is_packet_file_name(name);
    return count;
}

} // namespace quorvel::league
