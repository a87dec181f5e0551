// Packets as files: what one holds, that a change anywhere fails its MAC,
// and the reason for every file that is no packet.
#include <gtest/gtest.h>

#include "league/packet.h"

namespace quorvel::league {
namespace {

// The base packet the tests start from, with its fields filled in. The refusal cases below search
// its written text for pieces such as "sequence": 17, so a value changed here must be changed
// there too.
Packet sample_packet() {
    Packet packet;
    packet.league = "SPRING27";
    packet.sender = {"21:1/100@league", "HUB"};
    packet.recipient = {"21:1/200@league", "ALPHA"};
    packet.sequence = 17;
    packet.ack = 12;
    // The action starts at BETA while the packet's sender is HUB, so origin and sender differ and
    // a mix-up of the two would show when the packet is read back.
    packet.action = {{"21:1/300@league", "BETA"}, {"21:1/200@league", "ALPHA"}, "BETA-42", 5, "move 11-15",
                     "B:W18,24,27:B12,16,20"};
    return packet;
}

// Made once and shared by the tests here; a second call to new_key() must give a different key,
// which the first test relies on.
const Key k_key = new_key();

TEST(Packet, ReadsBackWhatWasWrittenAndIsAuthenticUnderItsKeyOnly) {
    const std::string text = packet_text(sample_packet(), k_key);
    EXPECT_LT(text.size(), 1024u);
    EXPECT_NE(text.find("\"action\": \"move 11-15\""), std::string::npos) << text;
    // Reading takes no key: it judges the form alone, and authentic() then checks the MAC as a
    // separate step.
    const ReadPacket read = read_packet(text);
    ASSERT_EQ(read.reading, Reading::packet) << read.reason;
    EXPECT_EQ(read.packet, sample_packet());
    EXPECT_TRUE(authentic(read, k_key));
    EXPECT_FALSE(authentic(read, new_key()));
}

TEST(Packet, AnAcknowledgementAloneHasNoAction) {
    Packet ack = sample_packet();
    // Sequence 0 marks a packet that carries no action. The writer then leaves the action's fields
    // out, and the reader takes them as unknown if they appear, as the last refusal case shows.
    ack.sequence = 0;
    ack.action = {};
    const std::string text = packet_text(ack, k_key);
    EXPECT_EQ(text.find("\"game\""), std::string::npos) << text;
    const ReadPacket read = read_packet(text);
    ASSERT_EQ(read.reading, Reading::packet) << read.reason;
    EXPECT_EQ(read.packet, ack);
}

TEST(Packet, AnyByteChangedFailsTheMac) {
    const std::string text = packet_text(sample_packet(), k_key);
    int readable = 0;
    // Samples bytes 0, 7, 14 and so on. The replacement differs from the old byte in each case: a
    // '1' becomes '2', anything else becomes '1'.
    for (std::size_t i = 0; i < text.size(); i += 7) {
        std::string changed = text;
        changed[i] = changed[i] == '1' ? '2' : '1';
        const ReadPacket read = read_packet(changed);
        EXPECT_FALSE(authentic(read, k_key)) << "byte " << i << " changed:\n" << changed;
        readable += read.reading == Reading::packet;
    }
    EXPECT_GT(readable, 0); // some changes still read as a packet: only the MAC tells
}

TEST(Packet, ANewerVersionIsToldApartFromAMalformedFile) {
    // Neither the unknown field nor the made-up MAC matters here: a version above the known one is
    // reported before the rest is judged.
    const ReadPacket read = read_packet("{\"version\": 2, \"whatever\": []}\nmac: AAAA\n");
    EXPECT_EQ(read.reading, Reading::newer);
    EXPECT_EQ(read.packet.version, 2);
}

TEST(Packet, WhatIsNoPacketIsRefusedWithItsReason) {
    const std::string good = packet_text(sample_packet(), k_key);
    const std::string body = good.substr(0, good.rfind("mac: "));
    // Swaps the first occurrence of a piece of the body and adds a made-up MAC, so the refusal
    // must come from the body. The piece must match the written text exactly, spacing included.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string changed = body;
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to) + "mac: AAAA\n";
    };
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "it ends in no MAC line"},
        {body, "it ends in no MAC line"},
        {good.substr(0, good.size() - 1), "it ends in no MAC line"},
        {std::string(5000, ' ') + good, "it is longer than 4096 bytes"},
        {"[1, 2]\nmac: AAAA\n", "its body is no JSON object"},
        {"{\"version\": 1,\nmac: AAAA\n", "its body is no JSON object"},
        {with("\"version\": 1", "\"version\": 0"), "its \"version\" is no count from 1"},
        {with("\"version\": 1", "\"version\": \"1\""), "its \"version\" is no count from 1"},
        {with("\"league\": \"SPRING27\"", "\"league\": \"SPRING 27\""), "\"SPRING 27\" is no league name"},
        {with("\"sequence\": 17", "\"sequence\": -1"), "its \"sequence\" is no count from 0"},
        {with("\"ack\": 12,", ""), "it has no \"ack\""},
        {with("\"tag\":\"HUB\"", "\"tag\":\"HU\""), "its \"sender\": \"HU\" is no board tag"},
        {with("\"tag\":\"HUB\"", "\"tag\":\"hub\""), "its \"sender\" tag is not in capitals"},
        {with("\"21:1/100@league\"", "\"21:1\""), "its \"sender\": \"21:1\" is no FTN address"},
        {with("\"place\": 5", "\"place\": 0"), "its \"place\" is no count from 1"},
        {with("\"move 11-15\"", "\"move\\n11-15\""), "the action holds a control character"},
        {with("\"ack\": 12,", "\"ack\": 12, \"extra\": 1,"), "it has an unknown field \"extra\""},
        {with("\"sequence\": 17", "\"sequence\": 0"), "it has an unknown field \"origin\""},
    };
    for (const auto& c : cases) {
        const ReadPacket read = read_packet(c.text);
        EXPECT_EQ(read.reading, Reading::malformed) << c.text;
        // Only the start is compared, so a reason may go on with further detail after the expected
        // words.
        EXPECT_EQ(read.reason.substr(0, c.reason.size()), c.reason) << c.text;
    }
}

TEST(Packet, TheLargestActionStillFitsTheLimit) {
    Packet packet = sample_packet();
    // All three texts are at their limits at once, in letters that JSON writes as one byte each,
    // since escaped characters would take more room.
    packet.action.game = std::string(k_game_id_limit, 'G');
    packet.action.text = std::string(k_action_limit, 'a');
    packet.action.position = std::string(k_position_limit, 'p');
    const std::string text = packet_text(packet, k_key);
    EXPECT_LE(text.size(), k_packet_size_limit);
    EXPECT_EQ(read_packet(text).reading, Reading::packet);
    // One byte past the limit, 2049 in all, is refused by action_fault() on the action itself,
    // with no packet written.
    packet.action.text += "a";
    EXPECT_EQ(action_fault(packet.action), "the action is longer than 2048 bytes");
}

} // namespace
} // namespace quorvel::league
