// One board's sync as the mailer leaves its inbox: an action from one
// member to another through the hub, applied once and acknowledged; files
// that come twice, out of order, or never; and every packet that must be
// refused, in bad/ (or newer/) with its line in quorvel.er1.
#include <gtest/gtest.h>

#include <fstream>

#include "league/action_log.h"
#include "league/inbox.h"
#include "league/packet.h"
#include "league/packet_names.h"
#include "league/sync.h"
#include "league/league_fixture.h"

namespace quorvel::testing {
namespace {

using namespace league;

constexpr std::int64_t k_now = 1800000000;

SyncReport sync_board(const LeagueBoard& board, std::int64_t now = k_now) {
    LeagueState state = state_of(board);
    ActionLog log = open_action_log(board.directory);
    GameSide game = logging_game_side(log);
    return sync(board.directory, state, game, now);
}

void queue(const LeagueBoard& board, const Action& action) {
    LeagueState state = state_of(board);
    ASSERT_EQ(queue_action(state, action), "");
    ASSERT_TRUE(save_state(board.directory, state));
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> kept_actions(const LeagueBoard& board) {
    std::vector<std::string> texts;
    for (const Action& action : open_action_log(board.directory).kept)
        texts.push_back(action.origin.tag + " " + action.game + " " + action.text);
    return texts;
}

struct Star : ::testing::Test {
    TempDir dir;
    std::vector<LeagueBoard> boards = lay_out_star(dir, 3);
    const LeagueBoard& hub = boards[0];
    const LeagueBoard& b1 = boards[1];
    const LeagueBoard& b2 = boards[2];
    std::string hub_inbox_of_b1 = hub.directory + "from-B01";
};

TEST_F(Star, AnActionTravelsThroughTheHubIsAppliedOnceAndEveryoneIsAcknowledged) {
    queue(b1, test_action(b1, b2, 1));
    EXPECT_EQ(sync_board(b1).written, 1);
    EXPECT_EQ(files_in(b1.directory + "out"), std::vector<std::string> {"00000001.QVL"});
    carry_all(boards);
    const SyncReport at_hub = sync_board(hub);
    EXPECT_EQ(at_hub.passed_on, 1);
    EXPECT_EQ(at_hub.applied, 0);
    EXPECT_EQ(at_hub.written, 2); // on to B02, and the acknowledgement to B01
    carry_all(boards);
    EXPECT_EQ(sync_board(b2).applied, 1);
    EXPECT_EQ(sync_board(b1).applied, 0);
    carry_all(boards);
    sync_board(hub);
    EXPECT_EQ(kept_actions(b2), std::vector<std::string> {"B01 B01-B02 test 1"});
    EXPECT_TRUE(kept_actions(b1).empty());
    EXPECT_TRUE(kept_actions(hub).empty());
    for (const LeagueBoard& board : boards)
        for (const Link& link : state_of(board).links) {
            EXPECT_TRUE(link.waiting.empty()) << board.board.tag << " to " << link.board.tag;
            EXPECT_FALSE(link.ack_owed) << board.board.tag << " to " << link.board.tag;
        }
    // Nothing left to say: the next rounds write nothing, not even the state.
    const auto before = std::filesystem::last_write_time(state_path(hub.directory));
    for (const LeagueBoard& board : boards) EXPECT_FALSE(sync_board(board).changed) << board.board.tag;
    EXPECT_EQ(std::filesystem::last_write_time(state_path(hub.directory)), before);
    EXPECT_EQ(carry_all(boards), 0);
}

TEST_F(Star, DuplicatesAreDroppedAndALatePredecessorReleasesWhatWasHeld) {
    for (int place = 1; place <= 3; ++place) queue(b1, test_action(b1, hub, place));
    sync_board(b1);
    const std::vector<std::string> sent = files_in(b1.directory + "out");
    ASSERT_EQ(sent.size(), 3u);
    // The third arrives first, then the second twice; the first last.
    std::filesystem::rename(b1.directory + "out/" + sent[2], hub_inbox_of_b1 + "/" + sent[2]);
    SyncReport report = sync_board(hub);
    EXPECT_EQ(report.held, 1);
    EXPECT_EQ(report.applied, 0);
    std::filesystem::copy_file(b1.directory + "out/" + sent[1], hub_inbox_of_b1 + "/" + sent[1]);
    std::filesystem::copy_file(b1.directory + "out/" + sent[1], hub_inbox_of_b1 + "/X" + sent[1].substr(1));
    report = sync_board(hub);
    EXPECT_EQ(report.held, 2);
    EXPECT_EQ(report.duplicates, 1);
    EXPECT_TRUE(kept_actions(hub).empty());
    std::filesystem::rename(b1.directory + "out/" + sent[0], hub_inbox_of_b1 + "/" + sent[0]);
    report = sync_board(hub);
    EXPECT_EQ(report.applied, 3);
    EXPECT_EQ(report.held, 0);
    EXPECT_EQ(kept_actions(hub),
              (std::vector<std::string> {"B01 B01-HUB test 1", "B01 B01-HUB test 2", "B01 B01-HUB test 3"}));
    EXPECT_TRUE(files_in(hub_inbox_of_b1).empty());
    EXPECT_EQ(state_of(hub).links[0].applied, 3);
}

TEST_F(Star, APacketWithoutAnswerIsSentAgainAfterADayUnderANewName) {
    queue(b1, test_action(b1, hub, 1));
    sync_board(b1);
    std::filesystem::remove(b1.directory + "out/00000001.QVL"); // lost on the way
    EXPECT_EQ(sync_board(b1, k_now + k_resend_seconds - 1).written, 0);
    EXPECT_EQ(sync_board(b1, k_now + k_resend_seconds).written, 1);
    EXPECT_EQ(files_in(b1.directory + "out"), std::vector<std::string> {"00000002.QVL"});
    carry_all(boards);
    EXPECT_EQ(sync_board(hub).applied, 1);
    carry_all(boards);
    sync_board(b1, k_now + k_resend_seconds);
    EXPECT_TRUE(state_of(b1).links[0].waiting.empty());
    EXPECT_EQ(sync_board(b1, k_now + 5 * k_resend_seconds).written, 0);
}

TEST_F(Star, AnActionQueuedTwiceGoesOnce) {
    queue(b1, test_action(b1, b2, 1));
    queue(b1, test_action(b1, b2, 1));
    queue(b1, test_action(b1, b2, 2));
    EXPECT_EQ(state_of(b1).links[0].waiting.size(), 2u);
}

// A packet from B01 to the hub, as B01 would write it, with `change` applied
// to it before its MAC is made with `key`.
std::string packet_from_b01(const LeagueBoard& b1, const LeagueBoard& hub, const Key& key,
                            void (*change)(Packet&) = [](Packet&) {}) {
    Packet packet;
    packet.league = "SPRING27";
    packet.sender = b1.board;
    packet.recipient = hub.board;
    packet.sequence = 1;
    packet.action = test_action(b1, hub, 1);
    change(packet);
    return packet_text(packet, key);
}

TEST_F(Star, WhatMustNotBeAppliedGoesToBadOrNewerWithItsReasonInTheErrorLog) {
    const Key key = state_of(hub).links[0].key;
    std::string tampered = packet_from_b01(b1, hub, key);
    tampered.replace(tampered.find("test 1"), 6, "test 9");
    const struct {
        const char* name;
        std::string text;
        const char* folder;
        const char* logged;
    } cases[] = {
        {"00000001.QVL", tampered, "bad", "its MAC is wrong"},
        {"00000002.QVL", packet_from_b01(b1, hub, key, [](Packet& p) { p.league = "WINTER26"; }), "bad",
         "it is for the league WINTER26, not SPRING27"},
        {"00000003.QVL", packet_from_b01(b1, hub, key, [](Packet& p) { p.sender = {"9:9/9", "ZED"}; }), "bad",
         "it is from ZED (9:9/9), a board without a link"},
        {"00000004.QVL", packet_from_b01(b1, hub, key, [](Packet& p) { p.sender.tag = "B02"; p.sender.address = "21:1/102@league"; }),
         "bad", "whose packets come to"},
        {"00000005.QVL", packet_from_b01(b1, hub, key, [](Packet& p) { p.recipient = p.sender; }), "bad",
         "it is for B01 (21:1/101@league), not this board"},
        {"00000006.QVL", packet_from_b01(b1, hub, new_key()), "bad", "its MAC is wrong"},
        {"00000007.QVL", "not a packet at all\n", "bad", "it ends in no MAC line"},
        {"00000008.QVL", "{\"version\": 2, \"league\": \"SPRING27\"}\nmac: AAAA\n", "newer", "kept for a newer Quorvel"},
    };
    for (const auto& c : cases) write(hub_inbox_of_b1 + "/" + c.name, c.text);
    write(hub_inbox_of_b1 + "/README.TXT", "not ours");
    write(hub_inbox_of_b1 + "/.00000009.QVL", "still being written");
    const SyncReport report = sync_board(hub);
    EXPECT_EQ(report.refused, 7);
    EXPECT_EQ(report.newer, 1);
    EXPECT_EQ(report.applied, 0);
    EXPECT_EQ(files_in(hub_inbox_of_b1), (std::vector<std::string> {".00000009.QVL", "README.TXT"}));
    const std::string er1 = read(hub.directory + "quorvel.er1");
    for (const auto& c : cases) {
        EXPECT_EQ(read(hub_inbox_of_b1 + "/" + c.folder + "/" + c.name), c.text) << c.name;
        const std::size_t line = er1.find(std::string("from-B01/") + c.name + " refused");
        ASSERT_NE(line, std::string::npos) << c.name << "\n" << er1;
        EXPECT_NE(er1.substr(line, er1.find('\n', line) - line).find(c.logged), std::string::npos) << c.name;
    }
    const Link link = state_of(hub).links[0];
    EXPECT_EQ(link.applied, 0);
    EXPECT_FALSE(link.ack_owed);
    EXPECT_TRUE(kept_actions(hub).empty());
    // The sender's honest packet of the same sequence is still applied.
    write(hub_inbox_of_b1 + "/0000000A.QVL", packet_from_b01(b1, hub, key));
    EXPECT_EQ(sync_board(hub).applied, 1);
}

TEST_F(Star, AnActionTheGameRefusesIsAcknowledgedButKeptInBad) {
    Action wrong = test_action(b1, hub, 1);
    wrong.position = "7"; // the action log's position after place 1 is "1"
    queue(b1, wrong);
    sync_board(b1);
    carry_all(boards);
    const SyncReport report = sync_board(hub);
    EXPECT_EQ(report.refused, 1);
    EXPECT_TRUE(kept_actions(hub).empty());
    EXPECT_EQ(files_in(hub_inbox_of_b1 + "/bad"), std::vector<std::string> {"00000001.QVL"});
    EXPECT_NE(read(hub.directory + "quorvel.er1").find("the game B01-HUB stands otherwise than it says"),
              std::string::npos);
    carry_all(boards);
    sync_board(b1);
    EXPECT_TRUE(state_of(b1).links[0].waiting.empty());
}

TEST_F(Star, AMemberCannotSpeakForAnotherMember) {
    const Key key = state_of(hub).links[0].key;
    write(hub_inbox_of_b1 + "/00000001.QVL", packet_from_b01(b1, hub, key, [](Packet& p) {
              p.action.origin = {"21:1/102@league", "B02"};
          }));
    EXPECT_EQ(sync_board(hub).refused, 1);
    EXPECT_NE(read(hub.directory + "quorvel.er1").find("it claims to come from B02"), std::string::npos);
}

} // namespace
} // namespace quorvel::testing
