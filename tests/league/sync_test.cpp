// One board's sync as the mailer leaves its inbox, the boards' players
// acting through the game's actions: a challenge from one member to another
// through the hub, applied once and acknowledged; files that come twice,
// out of order, or never; and every packet that must be refused, in bad/
// (or newer/) with its line in quorvel.er1.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "league/inbox.h"
#include "league/league_games.h"
#include "league/packet.h"
#include "league/packet_names.h"
#include "league/sync.h"
#include "support/fake_platform.h"

namespace quorvel::testing {
namespace {

using namespace league;

constexpr std::int64_t k_now = 1800000000;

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

void queue(const LeagueBoard& board, const Action& action) {
    LeagueState state = state_of(board);
    ASSERT_EQ(queue_action(state, action), "");
    ASSERT_TRUE(save_state(board.directory, state));
}

// Every action the board's league games logged, in order: "GAME KIND BY",
// BY the tag of the board whose player made it.
std::vector<std::string> logged(const LeagueBoard& board) {
    std::vector<std::string> texts;
    for (const LeagueGame& game : ledger_of(board).games)
        for (const Logged& action : game.actions)
            texts.push_back(game.id + " " + nlohmann::json::parse(action.text).value("kind", "") + " " +
                            (action.local ? board.board.tag : game.remote_board));
    return texts;
}

// HUB, B01 and B02 with three players each (P1, P2, P3), their rosters
// gone round, so that the league is at rest when a test begins.
struct Star : ::testing::Test {
    void SetUp() override {
        fake.wall = k_now;
        platform::install(&fake);
        add_players(boards, 3);
        settle();
    }
    void TearDown() override { platform::install(nullptr); }

    // Rounds on every board and a mailer that loses nothing, until nothing moves.
    void settle() {
        for (int i = 0; i < 12; ++i) {
            for (const LeagueBoard& board : boards) round(board);
            if (carry_all(boards) == 0) return;
        }
    }

    // The board's round, as `quorvel league sync` runs it, after what its
    // players do on its data file.
    SyncReport round(const LeagueBoard& board, const std::function<void(datafile::Store&)>& act = {},
                     std::int64_t now = k_now) {
        BoardFile file(board);
        if (act) act(file.store);
        const RoundResult result = league_round(file.store, board.directory, now);
        EXPECT_EQ(result.fault, "");
        return result.report;
    }
    // The board's player P`user` challenges `id`, and the board's round.
    SyncReport challenges(const LeagueBoard& board, int user, const std::string& id, std::int64_t now = k_now) {
        return round(board, [&](datafile::Store& store) { challenge(store, board.directory, user, id); }, now);
    }
    // The next sequence the hub expects from B01.
    std::int64_t next_from_b01() { return state_of(hub).links[0].applied + 1; }

    TempDir dir;
    FakePlatform fake;
    std::vector<LeagueBoard> boards = lay_out_star(dir, 3);
    const LeagueBoard& hub = boards[0];
    const LeagueBoard& b1 = boards[1];
    const LeagueBoard& b2 = boards[2];
    std::string hub_inbox_of_b1 = hub.directory + "from-B01";
};

TEST_F(Star, AnActionTravelsThroughTheHubIsAppliedOnceAndEveryoneIsAcknowledged) {
    EXPECT_EQ(challenges(b1, 1, "P1@B02").written, 1);
    EXPECT_EQ(files_in(b1.directory + "out").size(), 1u);
    carry_all(boards);
    const SyncReport at_hub = round(hub);
    EXPECT_EQ(at_hub.passed_on, 1);
    EXPECT_EQ(at_hub.applied, 0);
    EXPECT_EQ(at_hub.written, 2); // on to B02, and the acknowledgement to B01
    carry_all(boards);
    EXPECT_EQ(round(b2).applied, 1);
    EXPECT_EQ(round(b1).applied, 0);
    carry_all(boards);
    round(hub);
    EXPECT_EQ(logged(b2), std::vector<std::string> {"B01-1 challenge B01"});
    EXPECT_EQ(logged(b1), std::vector<std::string> {"B01-1 challenge B01"});
    EXPECT_TRUE(logged(hub).empty());
    {
        BoardFile file(b2);
        PlayerRecord p1 {};
        ASSERT_TRUE(datafile::find_player_by_number(file.store, 1, p1));
        EXPECT_EQ(std::count_if(std::begin(p1.slots), std::end(p1.slots), [](std::uint16_t s) { return s != 0; }), 1);
    }
    for (const LeagueBoard& board : boards)
        for (const Link& link : state_of(board).links) {
            EXPECT_TRUE(link.waiting.empty()) << board.board.tag << " to " << link.board.tag;
            EXPECT_FALSE(link.ack_owed) << board.board.tag << " to " << link.board.tag;
        }
    // Nothing left to say: the next rounds write nothing, not even the state.
    const auto before = std::filesystem::last_write_time(state_path(hub.directory));
    for (const LeagueBoard& board : boards) EXPECT_FALSE(round(board).changed) << board.board.tag;
    EXPECT_EQ(std::filesystem::last_write_time(state_path(hub.directory)), before);
    EXPECT_EQ(carry_all(boards), 0);
}

TEST_F(Star, DuplicatesAreDroppedAndALatePredecessorReleasesWhatWasHeld) {
    const std::int64_t applied = next_from_b01() - 1;
    round(b1, [&](datafile::Store& store) {
        for (int user = 1; user <= 3; ++user) challenge(store, b1.directory, user, "P" + std::to_string(user) + "@HUB");
    });
    const std::vector<std::string> sent = files_in(b1.directory + "out");
    ASSERT_EQ(sent.size(), 3u);
    // The third arrives first, then the second twice; the first last.
    std::filesystem::rename(b1.directory + "out/" + sent[2], hub_inbox_of_b1 + "/" + sent[2]);
    SyncReport report = round(hub);
    EXPECT_EQ(report.held, 1);
    EXPECT_EQ(report.applied, 0);
    std::filesystem::copy_file(b1.directory + "out/" + sent[1], hub_inbox_of_b1 + "/" + sent[1]);
    std::filesystem::copy_file(b1.directory + "out/" + sent[1], hub_inbox_of_b1 + "/X" + sent[1].substr(1));
    report = round(hub);
    EXPECT_EQ(report.held, 2);
    EXPECT_EQ(report.duplicates, 1);
    EXPECT_TRUE(logged(hub).empty());
    std::filesystem::rename(b1.directory + "out/" + sent[0], hub_inbox_of_b1 + "/" + sent[0]);
    report = round(hub);
    EXPECT_EQ(report.applied, 3);
    EXPECT_EQ(report.held, 0);
    EXPECT_EQ(logged(hub),
              (std::vector<std::string> {"B01-1 challenge B01", "B01-2 challenge B01", "B01-3 challenge B01"}));
    EXPECT_TRUE(files_in(hub_inbox_of_b1).empty());
    EXPECT_EQ(state_of(hub).links[0].applied, applied + 3);
}

TEST_F(Star, APacketWithoutAnswerIsSentAgainAfterADayUnderANewName) {
    challenges(b1, 1, "P1@HUB");
    const std::vector<std::string> sent = files_in(b1.directory + "out");
    ASSERT_EQ(sent.size(), 1u);
    std::filesystem::remove(b1.directory + "out/" + sent[0]); // lost on the way
    EXPECT_EQ(round(b1, {}, k_now + k_resend_seconds - 1).written, 0);
    EXPECT_EQ(round(b1, {}, k_now + k_resend_seconds).written, 1);
    const std::vector<std::string> again = files_in(b1.directory + "out");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], sent[0]);
    carry_all(boards);
    EXPECT_EQ(round(hub).applied, 1);
    carry_all(boards);
    round(b1, {}, k_now + k_resend_seconds);
    EXPECT_TRUE(state_of(b1).links[0].waiting.empty());
    EXPECT_EQ(round(b1, {}, k_now + 5 * k_resend_seconds).written, 0);
    EXPECT_EQ(logged(hub), std::vector<std::string> {"B01-1 challenge B01"});
}

TEST_F(Star, AnActionQueuedTwiceGoesOnce) {
    queue(b1, test_action(b1, b2, 1));
    queue(b1, test_action(b1, b2, 1));
    queue(b1, test_action(b1, b2, 2));
    EXPECT_EQ(state_of(b1).links[0].waiting.size(), 2u);
}

// The next packet from B01 to the hub, as B01 would write it: P1 of B01
// challenges P1 of the hub. `change` is applied to it before its MAC is
// made with `key`.
std::string packet_from_b01(const LeagueBoard& b1, const LeagueBoard& hub, std::int64_t sequence, const Key& key,
                            void (*change)(Packet&) = [](Packet&) {}) {
    Packet packet;
    packet.league = "SPRING27";
    packet.sender = b1.board;
    packet.recipient = hub.board;
    packet.sequence = sequence;
    packet.action = {b1.board, hub.board, "B01-9", 1,
                     "{\"kind\":\"challenge\",\"from\":\"P1@B01\",\"to\":\"P1@HUB\",\"colour\":\"c\"}", ""};
    change(packet);
    return packet_text(packet, key);
}

TEST_F(Star, WhatMustNotBeAppliedGoesToBadOrNewerWithItsReasonInTheErrorLog) {
    const Key key = state_of(hub).links[0].key;
    const std::int64_t next = next_from_b01();
    std::string tampered = packet_from_b01(b1, hub, next, key);
    tampered.replace(tampered.find("P1@HUB"), 6, "P2@HUB");
    const struct {
        const char* name;
        std::string text;
        const char* folder;
        const char* logged;
    } cases[] = {
        {"00000001.QVL", tampered, "bad", "its MAC is wrong"},
        {"00000002.QVL", packet_from_b01(b1, hub, next, key, [](Packet& p) { p.league = "WINTER26"; }), "bad",
         "it is for the league WINTER26, not SPRING27"},
        {"00000003.QVL", packet_from_b01(b1, hub, next, key, [](Packet& p) { p.sender = {"9:9/9", "ZED"}; }), "bad",
         "it is from ZED (9:9/9), a board without a link"},
        {"00000004.QVL",
         packet_from_b01(b1, hub, next, key, [](Packet& p) { p.sender.tag = "B02"; p.sender.address = "21:1/102@league"; }),
         "bad", "whose packets come to"},
        {"00000005.QVL", packet_from_b01(b1, hub, next, key, [](Packet& p) { p.recipient = p.sender; }), "bad",
         "it is for B01 (21:1/101@league), not this board"},
        {"00000006.QVL", packet_from_b01(b1, hub, next, new_key()), "bad", "its MAC is wrong"},
        {"00000007.QVL", "not a packet at all\n", "bad", "it ends in no MAC line"},
        {"00000008.QVL", "{\"version\": 2, \"league\": \"SPRING27\"}\nmac: AAAA\n", "newer", "kept for a newer Quorvel"},
    };
    for (const auto& c : cases) write(hub_inbox_of_b1 + "/" + c.name, c.text);
    write(hub_inbox_of_b1 + "/README.TXT", "not ours");
    write(hub_inbox_of_b1 + "/.00000009.QVL", "still being written");
    const SyncReport report = round(hub);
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
    EXPECT_EQ(link.applied, next - 1);
    EXPECT_FALSE(link.ack_owed);
    EXPECT_TRUE(logged(hub).empty());
    // The sender's honest packet of the same sequence is still applied.
    write(hub_inbox_of_b1 + "/0000000A.QVL", packet_from_b01(b1, hub, next, key));
    EXPECT_EQ(round(hub).applied, 1);
    EXPECT_EQ(logged(hub), std::vector<std::string> {"B01-9 challenge B01"});
}

TEST_F(Star, AnActionTheGameRefusesIsAcknowledgedButKeptInBad) {
    // The hub's P1 challenges B01's P1; B01 then sends what its game cannot
    // have made: a move in a game the hub does not have, and an acceptance
    // whose position is not the one the hub computes.
    challenges(hub, 1, "P1@B01");
    settle();
    const struct {
        Action action;
        const char* logged;
    } cases[] = {
        {{b1.board, hub.board, "B01-9", 3, "{\"kind\":\"move\",\"move\":\"11-15\",\"seen\":1}", ""},
         "the game B01-9 cannot take its action"},
        {{b1.board, hub.board, "HUB-1", 2, "{\"kind\":\"answer\",\"accept\":true,\"toss\":\"\",\"seen\":1}", "x"},
         "after its action the game HUB-1 stands otherwise than it says"},
    };
    for (const auto& c : cases) {
        queue(b1, c.action);
        round(b1);
        const std::vector<std::string> sent = files_in(b1.directory + "out");
        ASSERT_EQ(sent.size(), 1u) << c.logged;
        carry_all(boards);
        const SyncReport report = round(hub);
        EXPECT_EQ(report.refused, 1) << c.logged;
        EXPECT_EQ(report.applied, 0) << c.logged;
        EXPECT_EQ(files_in(hub_inbox_of_b1 + "/bad").back(), sent[0]) << c.logged;
        EXPECT_NE(read(hub.directory + "quorvel.er1").find(c.logged), std::string::npos) << c.logged;
        carry_all(boards);
        round(b1);
        EXPECT_TRUE(state_of(b1).links[0].waiting.empty()) << c.logged;
    }
    EXPECT_EQ(files_in(hub_inbox_of_b1 + "/bad").size(), 2u);
    // The game whose position differs is stopped on the hub, not forked.
    EXPECT_EQ(ledger_of(hub).games.at(0).ended_by.rfind("stopped", 0), 0u);
}

TEST_F(Star, AMemberCannotSpeakForAnotherMember) {
    const Key key = state_of(hub).links[0].key;
    write(hub_inbox_of_b1 + "/00000001.QVL", packet_from_b01(b1, hub, next_from_b01(), key, [](Packet& p) {
              p.action.origin = {"21:1/102@league", "B02"};
          }));
    EXPECT_EQ(round(hub).refused, 1);
    EXPECT_NE(read(hub.directory + "quorvel.er1").find("it claims to come from B02"), std::string::npos);
    EXPECT_TRUE(logged(hub).empty());
}

} // namespace
} // namespace quorvel::testing
