// Writing and reading packets through nlohmann-json, with every field
// checked: a file that is not exactly a packet of this version is refused
// with the reason, before anything of it is used.
#include "league/packet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace quorvel::league {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* k_mac_line = "mac: ";
// The bound itself is refused: the largest count taken is 9007199254740991.
constexpr std::int64_t k_largest_count = std::int64_t {1} << 53; // exact in any JSON reader

Json board_json(const Board& board) { return Json {{"address", board.address}, {"tag", board.tag}}; }

// The object with a field on each line, each value in JSON's short form:
// as easy to read as JSON gets, and short.
std::string lines_of(const Json& body) {
    std::string text = "{\n";
    // The last field is known by its address, not its value: with sequence and ack both 12,
    // comparing values could drop a comma in the middle. Fields come out in the order they were
    // put in, which ordered_json keeps.
    for (const auto& item : body.items())
        text += " " + Json(item.key()).dump() + ": " + item.value().dump() + (&item.value() == &body.back() ? "\n" : ",\n");
    return text + "}\n";
}

// Thrown inside read_packet with the reason.
struct Malformed {
    // Worded to follow on from the file as "it", and handed to the caller as ReadPacket::reason;
    // the exception itself does not leave read_packet.
    std::string reason;
};

const Json& field(const Json& body, const char* name) {
    // Asked before at(), whose own exception read_packet would not catch.
    if (!body.contains(name)) throw Malformed {std::string("it has no \"") + name + "\""};
    return body.at(name);
}

std::int64_t count_field(const Json& body, const char* name, std::int64_t lowest) {
    const Json& value = field(body, name);
    // 5.0 is refused, being no integer to the parser. An unsigned number from 2^63 up turns
    // negative in the conversion and so falls below `lowest`, which is 0 or 1 for the callers
    // here.
    if (!value.is_number_integer() || value.get<std::int64_t>() < lowest || value.get<std::int64_t>() >= k_largest_count)
        throw Malformed {std::string("its \"") + name + "\" is no count from " + std::to_string(lowest)};
    return value.get<std::int64_t>();
}

std::string text_field(const Json& body, const char* name) {
    const Json& value = field(body, name);
    if (!value.is_string()) throw Malformed {std::string("its \"") + name + "\" is no text"};
    return value.get<std::string>();
}

// A board equal to one of `checked` (the sender and the recipient, for the
// action's two) needs no second check.
Board board_field(const Json& body, const char* name, std::initializer_list<Board> checked = {}) {
    const Json& value = field(body, name);
    // Two members, with both address and tag demanded below, leave no room for a third;
    // only_known_fields looks at the outer object alone and would not find it.
    if (!value.is_object() || value.size() != 2) throw Malformed {std::string("its \"") + name + "\" is no board"};
    Board board {text_field(value, "address"), text_field(value, "tag")};
    if (std::find(checked.begin(), checked.end(), board) != checked.end()) return board;
    for (const std::string& fault : {address_fault(board.address), tag_fault(board.tag)})
        if (!fault.empty()) throw Malformed {std::string("its \"") + name + "\": " + fault};
    if (board.tag != tag_of(board.tag)) throw Malformed {std::string("its \"") + name + "\" tag is not in capitals"};
    return board;
}

// Without an action its fields count as unknown: a packet with sequence 0 that has a "game" is
// refused.
void only_known_fields(const Json& body, bool with_action) {
    static const std::set<std::string> transport {"version", "league", "sender", "recipient", "sequence", "ack"};
    static const std::set<std::string> action {"origin", "destination", "game", "place", "action", "position"};
    for (const auto& item : body.items())
        if (!transport.count(item.key()) && !(with_action && action.count(item.key())))
            throw Malformed {"it has an unknown field \"" + item.key() + "\""};
}

Packet packet_of(const Json& body) {
    Packet packet;
    packet.version = k_protocol_version;
    packet.league = text_field(body, "league");
    if (const std::string fault = league_name_fault(packet.league); !fault.empty()) throw Malformed {fault};
    packet.sender = board_field(body, "sender");
    packet.recipient = board_field(body, "recipient");
    packet.sequence = count_field(body, "sequence", 0);
    packet.ack = count_field(body, "ack", 0);
    // The sequence has to be read first, since it decides which fields are allowed.
    only_known_fields(body, packet.sequence > 0);
    if (packet.sequence == 0) return packet;
    Action& action = packet.action;
    action.origin = board_field(body, "origin", {packet.sender, packet.recipient});
    action.destination = board_field(body, "destination", {packet.sender, packet.recipient});
    action.game = text_field(body, "game");
    // Places start at 1, as a sequence with an action does; 0 is what a game's count in
    // queue_action starts from.
    action.place = count_field(body, "place", 1);
    action.text = text_field(body, "action");
    action.position = text_field(body, "position");
    // The same check that link_for makes before queuing, so an action this board would not send is
    // not accepted from another either.
    if (const std::string fault = action_fault(action); !fault.empty()) throw Malformed {fault};
    return packet;
}

} // namespace

std::string packet_text(const Packet& packet, const Key& key) {
    Json body {{"version", packet.version},
               {"league", packet.league},
               {"sender", board_json(packet.sender)},
               {"recipient", board_json(packet.recipient)},
               {"sequence", packet.sequence},
               {"ack", packet.ack}};
    if (packet.sequence > 0) {
        const Action& action = packet.action;
        body["origin"] = board_json(action.origin);
        body["destination"] = board_json(action.destination);
        body["game"] = action.game;
        body["place"] = action.place;
        body["action"] = action.text;
        body["position"] = action.position;
    }
    // The MAC covers the text up to and including the newline after the closing brace. read_packet
    // must cut its body at that very byte, or no MAC would match.
    const std::string text = lines_of(body);
    return text + k_mac_line + mac_of(key, text) + "\n";
}

ReadPacket read_packet(const std::string& text) {
    ReadPacket read;
    try {
        if (text.size() > k_packet_size_limit)
            throw Malformed {"it is longer than " + std::to_string(k_packet_size_limit) + " bytes"};
        const std::size_t mac_at = text.rfind(std::string("\n") + k_mac_line);
        // An empty text is caught by the first half, so back() is not reached on it.
        if (mac_at == std::string::npos || text.back() != '\n') throw Malformed {"it ends in no MAC line"};
        // The newline found belongs to the body. With mac_at 40 the body is 41 bytes and the MAC
        // starts at 46; in a text of 91 bytes it is then 44 long, the final newline left off.
        read.body = text.substr(0, mac_at + 1);
        const std::size_t mac_start = mac_at + 1 + std::char_traits<char>::length(k_mac_line);
        read.mac = text.substr(mac_start, text.size() - 1 - mac_start);
        // The last MAC line was searched for, so lines added after it would land in read.mac; they
        // are refused here.
        if (read.mac.find('\n') != std::string::npos) throw Malformed {"it ends in no MAC line"};
        // With exceptions off, broken JSON gives a discarded value, which is no object and is
        // refused on the next line.
        const Json body = Json::parse(read.body, nullptr, false);
        if (!body.is_object()) throw Malformed {"its body is no JSON object"};
        // The version is read before any other field, because a newer packet may have fields that
        // packet_of would refuse as unknown.
        const std::int64_t version = count_field(body, "version", 1);
        if (version > k_protocol_version) {
            read.reading = Reading::newer;
            // A count may be as high as 2^53 - 1 but the field is an int, so anything above
            // 1073741824 is held to that.
            read.packet.version = static_cast<int>(std::min<std::int64_t>(version, 1 << 30));
            return read;
        }
        read.packet = packet_of(body);
        read.reading = Reading::packet;
    } catch (const Malformed& malformed) {
        // read.packet is still the default one here, since packet_of throws before the assignment;
        // body and mac may already be filled.
        read.reading = Reading::malformed;
        read.reason = malformed.reason;
    }
    return read;
}

bool authentic(const ReadPacket& read, const Key& key) {
    // The MAC is reckoned over the bytes as they came, not over the packet written anew, so
    // another spacing or order of fields does no harm. A newer or malformed reading is false
    // without a look at the key.
    return read.reading == Reading::packet && mac_matches(key, read.body, read.mac);
}

} // namespace quorvel::league
