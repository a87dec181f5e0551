// A packet: the text of one file that travels between two boards of a
// league. Its body is a JSON object; its last line is the MAC of every byte
// before it under the link's key, HMAC-SHA256 in base64:
//
//   {
//    "version": 1,
//    "league": "SPRING27",
//    "sender": {"address":"21:1/100@league","tag":"HUB"},
//    "recipient": {"address":"21:1/200@league","tag":"ALPHA"},
//    "sequence": 17,
//    "ack": 12,
//    "origin": {...}, "destination": {...},
//    "game": "HUB-42", "place": 5, "action": "move 11-15", "position": "..."
//   }
//   mac: 3q2+7w...=
//
// sender and recipient are the two ends of the link it travels on (the hub
// passes a member's packet on in a packet of its own); sequence counts the
// packets on that link from that sender, from 1; ack is the highest sequence
// the sender has applied from the recipient. A packet with sequence 0 only
// acknowledges, and has no action. origin to action are the Action.
#pragma once

#include <cstdint>
#include <string>

#include "league/action.h"
#include "league/boards.h"
#include "league/crypto.h"

namespace quorvel::league {

constexpr int k_protocol_version = 1;
constexpr std::size_t k_packet_size_limit = 4096;

struct Packet {
    int version = k_protocol_version;
    std::string league;
    Board sender;
    Board recipient;
    std::int64_t sequence = 0;
    std::int64_t ack = 0;
    Action action; // when sequence > 0
    bool operator==(const Packet&) const = default;
};

// The file's text, its MAC made with the key.
std::string packet_text(const Packet& packet, const Key& key);

// What a file's text is: a packet of this version (not yet authenticated),
// one of a newer version (only `version` read), or none, with the reason.
enum class Reading { packet, newer, malformed };
struct ReadPacket {
    Reading reading = Reading::malformed;
    Packet packet;
    std::string reason;
    std::string body; // the bytes the MAC covers
    std::string mac;
};
ReadPacket read_packet(const std::string& text);

// The MAC of a read packet is the one its body has under the key.
bool authentic(const ReadPacket& read, const Key& key);

} // namespace quorvel::league
