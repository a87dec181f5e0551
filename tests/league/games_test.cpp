// League games between two members through the hub, one process: who the
// players of other boards are here, a game played to its end, a packet whose
// position was changed on the way, actions that cross, abandon and leave.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "datafile/player_lookup.h"
#include "game/note_actions.h"
#include "game/notation.h"
#include "league/data_side.h"
#include "league/inbox.h"
#include "league/league_games.h"
#include "league/member_games.h"
#include "league/packet.h"
#include "support/fake_platform.h"
#include "tools/dump.h"
#include "tools/league_view.h"

namespace quorvel::testing {
namespace {

using namespace league;

TEST_F(MemberGames, EveryBoardKnowsTheOthersPlayersAsNameAtTagWithNumbersBelowMinusOne) {
    for (int board = 0; board < 3; ++board) {
        open(board);
        std::vector<std::string> remote;
        for (const PlayerRecord& p : store().list<PlayerRecord>(type_player)) {
            if (p.user_number <= -2) remote.push_back(p.name);
            if (p.user_number >= 1) {
                EXPECT_EQ(std::string(p.name).find('@'), std::string::npos);
            }
        }
        close();
        std::sort(remote.begin(), remote.end());
        std::vector<std::string> expected;
        for (const std::string tag : {"B01", "B02", "HUB"})
            if (tag != boards[board].board.tag)
                for (const char* name : {"P1@", "P2@"}) expected.push_back(name + tag);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(remote, expected) << boards[board].board.tag;
        EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
    }
}

TEST_F(MemberGames, AGameBetweenTwoMembersEndsTheSameOnBothAndCountsInTheLeagueFigures) {
    int a = 0, b = 0;
    start_game(a, b);
    play(2, b, 1, "11-15"); // black, B02's P1, first
    quiet();
    play(1, a, 1, "23-18");
    quiet();
    visit_board(2, [&] {
        GameRecord g = read<GameRecord>(b);
        PlayerRecord bob = player(1);
        ASSERT_EQ(game::resign(store(), g, bob), game::EndOutcome::done);
    });
    quiet();
    const std::string id = game_of(1, "B01-1").id;
    EXPECT_EQ(logged(1, id), logged(2, id));
    EXPECT_EQ(logged(1, id).size(), 5u); // challenge, answer, two moves, resignation
    EXPECT_EQ(game_of(1, id).result, "won");
    EXPECT_EQ(game_of(2, id).result, "lost");
    // The hub heard of the figures from both boards.
    const Ledger hub = ledger_of(boards[0]);
    EXPECT_EQ(roster_entry(const_cast<Ledger&>(hub), "P1@B01")->won, 1);
    EXPECT_EQ(roster_entry(const_cast<Ledger&>(hub), "P1@B02")->lost, 1);
    EXPECT_GT(roster_entry(const_cast<Ledger&>(hub), "P1@B01")->rating, 1500);
    open(0);
    EXPECT_EQ(player(number_of(0, "P1@B01")).games_won, 1);
    close();
    // The dump names the league game's boards.
    open(1);
    tools::DataImage image;
    image.bytes = read_file(boards[1].directory + "QUORVEL.DAT");
    const tools::LeagueView view = tools::read_league_view(boards[1].directory, image);
    tools::ToolOutput dumped;
    tools::write_dump(image, true, dumped, &view);
    const nlohmann::json dump = nlohmann::json::parse(dumped.out);
    bool named = false;
    for (const auto& game : dump["games"])
        if (game["record"] == a) named = game["league"]["other_board"] == "B02 (21:1/102@league)";
    EXPECT_TRUE(named) << dumped.out;
    EXPECT_EQ(dump["league"]["players"].size(), 6u);
    for (int board = 0; board < 3; ++board) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
}

TEST_F(MemberGames, AMoveWhosePositionWasChangedOnTheWayIsRefusedAndStopsTheGameOnBothBoards) {
    int a = 0, b = 0;
    start_game(a, b);
    play(2, b, 1, "11-15");
    // B02's packet reaches the hub, which passes it on; on its way to B01
    // the position is changed and the MAC made again, as a board that
    // computes another position would send it.
    carry_all(boards);
    visit_board(0);
    const std::string inbox = boards[1].directory + "in";
    carry(boards[0].directory + "to-B01", inbox);
    const LeagueState state = state_of(boards[1]);
    for (const auto& entry : std::filesystem::directory_iterator(inbox)) {
        ReadPacket read = read_packet(read_file(entry.path()));
        if (read.reading != Reading::packet || read.packet.action.text.find("\"move\"") == std::string::npos) continue;
        read.packet.action.position[5] = read.packet.action.position[5] == '.' ? 'r' : '.';
        std::ofstream(entry.path(), std::ios::binary) << packet_text(read.packet, state.links[0].key);
    }
    quiet();
    EXPECT_EQ(packet_files_in(inbox + "/bad"), 1);
    EXPECT_NE(read_file(boards[1].directory + "quorvel.er1").find("stands otherwise"), std::string::npos);
    EXPECT_NE(read_file(boards[2].directory + "quorvel.er1").find("stopped"), std::string::npos);
    for (int board : {1, 2}) {
        const LeagueGame game = game_of(board, "B01-1");
        EXPECT_EQ(game.result, "drawn") << board;
        EXPECT_EQ(game.ended_by.rfind("stopped", 0), 0u) << board;
        EXPECT_EQ(ledger_of(boards[board]).tidings.at(game.local_player).size(), 1u);
        EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
    }
}

TEST_F(MemberGames, AMoveThatCrossesTheHomePlayersDrawOfferIsTakenBackAndHisBoardSaysSo) {
    int a = 0, b = 0;
    start_game(a, b); // B02 is the home: its P1 was challenged
    play(2, b, 1, "11-15");
    quiet();
    // B01's P1 (red) moves while the home's P1 offers a draw: they cross.
    visit_board(2, [&] {
        GameRecord g = read<GameRecord>(b);
        PlayerRecord bob = player(1);
        ASSERT_EQ(game::offer_draw(store(), g, bob), game::EndOutcome::done);
    });
    play(1, a, 1, "23-18");
    quiet();
    // The home's order stands: the offer is recorded, the move, made
    // without it, is dropped there and taken back on B01.
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
    const Ledger b01 = ledger_of(boards[1]);
    ASSERT_EQ(b01.tidings.count("P1@B01"), 1u);
    EXPECT_EQ(b01.tidings.at("P1@B01")[0],
              "Your move in the game with P1@B02 crossed your opponent's draw offer and was not recorded.");
    open(1);
    EXPECT_EQ(read<GameRecord>(a).move_count, 1);
    close();
    // B01's P1, who has seen the offer now, resigns: that crosses nothing
    // and stands on both.
    visit_board(1, [&] {
        GameRecord g = read<GameRecord>(a);
        PlayerRecord ann = player(1);
        ASSERT_EQ(game::resign(store(), g, ann), game::EndOutcome::done);
    });
    quiet();
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
    EXPECT_EQ(game_of(2, "B01-1").result, "won");
    for (int board : {1, 2}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
}

TEST_F(MemberGames, AResignationCrossingAMoveOfTheHomeIsTakenBack) {
    int a = 0, b = 0;
    start_game(a, b);
    // Black (B02, the home) is to move. B01's P1 resigns as the move is made.
    visit_board(1, [&] {
        GameRecord g = read<GameRecord>(a);
        PlayerRecord ann = player(1);
        ASSERT_EQ(game::resign(store(), g, ann), game::EndOutcome::done);
    });
    play(2, b, 1, "11-15");
    quiet();
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
    EXPECT_EQ(ledger_of(boards[1]).tidings.at("P1@B01")[0],
              "Your resignation in the game with P1@B02 crossed your opponent's move and was not recorded.");
    open(1);
    const GameRecord g = read<GameRecord>(a);
    EXPECT_EQ(g.result, game::k_result_running);
    EXPECT_EQ(g.move_count, 1);
    EXPECT_EQ(player(1).games_lost, 0);
    close();
    for (int board : {1, 2}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
}

// Run with the round that takes them back killed after its ledger stood
// and before its state did, or not.
class TwoTakenBack : public MemberGames, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoTakenBack, TheNextActionOfTheirBoardReachesTheHome) {
    int a = 0, b = 0;
    start_game(a, b);
    // Black (B02, the home) is to move. B01's P1 offers a draw and, at his
    // next visit, resigns, both before his board hears of the home's move.
    visit_board(1, [&] {
        GameRecord g = read<GameRecord>(a);
        ASSERT_EQ(game::offer_draw(store(), g, player(1)), game::EndOutcome::done);
    });
    visit_board(1, [&] { resign(a, 1); });
    play(2, b, 1, "11-15");
    carry_all(boards);
    visit_board(0);
    carry_all(boards);
    const std::string directory = boards[1].directory;
    const std::string state = read_file(state_path(directory));
    std::vector<std::pair<std::filesystem::path, std::string>> inbox;
    for (const auto& entry : std::filesystem::directory_iterator(directory + "in"))
        if (entry.is_regular_file()) inbox.emplace_back(entry.path(), read_file(entry.path()));
    ASSERT_FALSE(inbox.empty());
    open(1);
    league_round(store(), directory, fake.wall);
    close();
    if (GetParam()) { // the state, the inbox and the outbox as they were before the round
        std::ofstream(state_path(directory), std::ios::binary) << state;
        for (const auto& [path, text] : inbox) std::ofstream(path, std::ios::binary) << text;
        for (const auto& entry : std::filesystem::directory_iterator(directory + "out")) std::filesystem::remove(entry.path());
    }
    quiet();
    EXPECT_EQ(ledger_of(boards[1]).tidings.at("P1@B01"),
              std::vector<std::string>(
                  {"Your resignation in the game with P1@B02 crossed your opponent's move and was not recorded.",
                   "Your draw offer in the game with P1@B02 crossed your opponent's move and was not recorded."}));
    // His move, at the place his resignation had, is a new action there.
    play(1, a, 1, "23-18");
    quiet();
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
    for (int board : {1, 2}) {
        open(board);
        EXPECT_EQ(read<GameRecord>(board == 1 ? a : b).move_count, 2) << board;
        close();
        EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
    }
}

INSTANTIATE_TEST_SUITE_P(MemberGames, TwoTakenBack, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KilledBeforeTheStateStood" : "Whole"; });

// Two actions that cross between B02's P1 (black, the home's, who moves
// first) and B01's P1, after what both have seen of the game before.
struct Crossing {
    const char* name;
    std::vector<std::pair<int, std::string>> before; // board and action, each seen by both
    std::string home, away;
    std::string told;        // what B01's P1 is told of his action
    std::string home_result; // of B02's P1 in the end: B01's P1 resigns when the game runs on
};

void PrintTo(const Crossing& crossing, std::ostream* out) { *out << crossing.name; }

class Crossings : public MemberGames, public ::testing::WithParamInterface<Crossing> {
protected:
    // The P1 of the board does in game record n: "move 11-15", "offer",
    // "accept", "decline" or "resign".
    void act(int board, int n, const std::string& what) {
        visit_board(board, [&] {
            GameRecord g = read<GameRecord>(n);
            PlayerRecord p = player(1);
            if (what.rfind("move ", 0) == 0) {
                ASSERT_EQ(game::make_move(store(), g, p, move(what.substr(5).c_str())), game::MoveOutcome::played);
            } else if (what == "offer") {
                ASSERT_EQ(game::offer_draw(store(), g, p), game::EndOutcome::done);
            } else if (what == "resign") {
                ASSERT_EQ(game::resign(store(), g, p), game::EndOutcome::done);
            } else {
                ASSERT_EQ(game::answer_draw(store(), g, p, what == "accept"), game::EndOutcome::done) << what;
            }
        });
    }
};

TEST_P(Crossings, TheHomesActionStandsOnBothBoardsAndTheOtherPlayerIsTold) {
    const Crossing& c = GetParam();
    int a = 0, b = 0;
    start_game(a, b);
    for (const auto& [board, what] : c.before) {
        act(board, board == 1 ? a : b, what);
        quiet();
    }
    act(2, b, c.home);
    act(1, a, c.away);
    quiet();
    EXPECT_EQ(ledger_of(boards[1]).tidings.at("P1@B01"), std::vector<std::string>({c.told}));
    if (game_of(1, "B01-1").stage == GameStage::running) {
        act(1, a, "resign");
        quiet();
    }
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
    EXPECT_EQ(game_of(2, "B01-1").result, c.home_result);
    const std::string opposite = c.home_result == "won" ? "lost" : c.home_result == "lost" ? "won" : "drawn";
    EXPECT_EQ(game_of(1, "B01-1").result, opposite);
    for (int board : {1, 2}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
}

const std::string k_crossed = "in the game with P1@B02 crossed your opponent's ";

INSTANTIATE_TEST_SUITE_P(
    MemberGames, Crossings,
    ::testing::Values(
        Crossing {"TwoDrawOffers", {}, "offer", "offer", "Your draw offer " + k_crossed + "draw offer and was not recorded.", "won"},
        Crossing {"AnAcceptanceAndAMove", {{2, "offer"}}, "move 11-15", "accept",
                  "Your acceptance of the draw " + k_crossed + "move and was not recorded.", "won"},
        Crossing {"ARefusalAndAMove", {{2, "offer"}}, "move 11-15", "decline",
                  "Your refusal of the draw " + k_crossed + "move and was not recorded.", "won"},
        Crossing {"AMoveAndAnAcceptance", {{2, "move 11-15"}, {1, "offer"}}, "accept", "move 23-18",
                  "Your move " + k_crossed + "acceptance of the draw and was not recorded.", "drawn"},
        Crossing {"TwoResignations", {}, "resign", "resign",
                  "Your resignation " + k_crossed + "resignation and was not recorded.", "lost"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberGames, AResignationTakenBackLeavesEveryBoardsFiguresAndRatingsAsIfItHadNotBeenMade) {
    // A first game that B01's P1 wins: the two ratings part.
    int a = 0, b = 0;
    start_game(a, b);
    visit_board(2, [&] { resign(b, 1); });
    quiet();
    visit_board(1, [&] {
        GameRecord g = read<GameRecord>(a);
        PlayerRecord ann = player(1);
        game::close_ended_game(store(), g, ann);
    });
    quiet();
    start_game(a, b);
    // B01's P1 resigns as the home's P1 moves: the resignation is taken back
    // on B01, whose P1 resigns again as soon as he has seen the move, in the
    // visit that takes it back.
    visit_board(1, [&] { resign(a, 1); });
    play(2, b, 1, "11-15");
    carry_all(boards);
    visit_board(0);
    carry_all(boards);
    visit_board(1, [&] { resign(a, 1); });
    quiet();
    EXPECT_EQ(logged(1, "B01-2"), logged(2, "B01-2"));
    // As between two local players: the second game moves both ratings by
    // the same amount, reckoned from 1516 against 1484.
    const double change = 32 * (1 / (1 + std::pow(10.0, (1484.0 - 1516.0) / 400)));
    for (int board = 0; board < 3; ++board) {
        Ledger ledger = ledger_of(boards[board]);
        const RosterEntry* ann = roster_entry(ledger, "P1@B01");
        const RosterEntry* bob = roster_entry(ledger, "P1@B02");
        ASSERT_TRUE(ann && bob);
        EXPECT_EQ(std::vector<int>({ann->won, ann->lost, ann->drawn}), std::vector<int>({1, 1, 0})) << board;
        EXPECT_EQ(std::vector<int>({bob->won, bob->lost, bob->drawn}), std::vector<int>({1, 1, 0})) << board;
        EXPECT_NEAR(ann->rating, 1516 - change, 1e-9) << board;
        EXPECT_NEAR(bob->rating, 1484 + change, 1e-9) << board;
        // The player list shows the same figures.
        open(board);
        for (const RosterEntry* entry : {ann, bob}) {
            const PlayerRecord record = player(tag_of_id(entry->id) == boards[board].board.tag ? 1 : entry->user_number);
            EXPECT_EQ(std::vector<int>({record.games_won, record.games_lost, record.games_drawn}),
                      std::vector<int>({1, 1, 0}))
                << entry->id << " on " << boards[board].board.tag;
        }
        close();
        EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
    }
}

TEST_F(MemberGames, AnOpponentsFiguresAnnouncedBeforeAResignationIsTakenBackStandAfterIt) {
    int a = 0, b = 0, on_hub = 0, h = 0;
    start_game(a, b);
    start_game(0, 2, on_hub, h); // B02's P1 plays the hub's P1 as well
    // B01's P1 resigns; before his board hears of the home's move that
    // crosses it, it hears B02's P1 lose his game with the hub.
    visit_board(1, [&] { resign(a, 1); });
    const std::string held = dir.path() + "held";
    std::filesystem::create_directories(held);
    carry(boards[1].directory + "out", held);
    visit_board(2, [&] { resign(h, 1); });
    quiet();
    EXPECT_EQ(roster_entry(ledgers[1] = ledger_of(boards[1]), "P1@B02")->lost, 1);
    play(2, b, 1, "11-15");
    carry(held, boards[1].directory + "out");
    quiet();
    EXPECT_EQ(ledger_of(boards[1]).tidings.at("P1@B01")[0],
              "Your resignation in the game with P1@B02 crossed your opponent's move and was not recorded.");
    for (int board = 0; board < 3; ++board) {
        Ledger ledger = ledger_of(boards[board]);
        const RosterEntry* bob = roster_entry(ledger, "P1@B02");
        EXPECT_EQ(std::vector<int>({bob->won, bob->lost, bob->drawn}), std::vector<int>({0, 1, 0})) << board;
        open(board);
        const PlayerRecord record = player(board == 2 ? 1 : bob->user_number);
        EXPECT_EQ(std::vector<int>({record.games_won, record.games_lost, record.games_drawn}), std::vector<int>({0, 1, 0}))
            << board;
        close();
    }
}

TEST_F(MemberGames, AMessageUnsentBeforeItIsReadIsTakenOutOnTheOtherBoardAndOneReadIsNoLongerOffered) {
    int a = 0, b = 0;
    start_game(a, b);
    visit_board(1, [&] {
        write_message(a, 1, "good luck");
        write_message(a, 1, "see you at the club");
        write_message(a, 1, "and bring the board");
    });
    quiet();
    visit_board(1, [&] { unsend(a, 1, "see you at the club"); });
    quiet();
    std::vector<std::string> shown;
    visit_board(2, [&] { shown = read_messages(b, 1); });
    EXPECT_EQ(shown, std::vector<std::string>({"good luck", "and bring the board"}));
    quiet();
    // Read on B02, they leave their sender's messages on B01 as they would
    // on one board; one he writes now goes as any other.
    visit_board(1, [&] {
        EXPECT_EQ(unsendable(a, 1), std::vector<std::string> {});
        write_message(a, 1, "well played");
    });
    quiet();
    visit_board(2, [&] { shown = read_messages(b, 1); });
    EXPECT_EQ(shown, std::vector<std::string>({"well played"}));
    EXPECT_EQ(ledger_of(boards[1]).tidings.count("P1@B01"), 0u);
    for (int board : {1, 2}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
}

TEST_F(MemberGames, AMessageReadBeforeItsUnsendArrivesStaysReadAndItsSenderIsTold) {
    int a = 0, b = 0;
    start_game(a, b);
    visit_board(2, [&] { resign(b, 1); }); // messages go on after the end
    quiet();
    visit_board(1, [&] { write_message(a, 1, "good game"); });
    quiet();
    // B01's P1 unsends it as B02's P1 reads it.
    visit_board(1, [&] { unsend(a, 1, "good game"); });
    std::vector<std::string> shown;
    visit_board(2, [&] { shown = read_messages(b, 1); });
    quiet();
    EXPECT_EQ(shown, std::vector<std::string>({"good game"}));
    EXPECT_EQ(ledger_of(boards[1]).tidings.at("P1@B01"),
              std::vector<std::string>({"Your message \"good game\" to P1@B02 had been read before you took it back."}));
    for (int board : {1, 2}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {});
}

TEST_F(MemberGames, MessagesCountedByAnOlderLedgerAreNotSentAgainAndThoseReadAreLetGo) {
    int a = 0, b = 0;
    start_game(a, b);
    visit_board(1, [&] { write_message(a, 1, "good luck"); });
    quiet();
    // B02's P1 reads it, and both ledgers are as the version that counted
    // messages wrote them.
    open(2);
    EXPECT_EQ(read_messages(b, 1), std::vector<std::string>({"good luck"}));
    close();
    for (int board : {1, 2}) {
        nlohmann::json json = nlohmann::json::parse(read_file(ledger_path(boards[board].directory)));
        json["version"] = 1;
        for (auto& game : json["ledger"]["games"]) {
            game.erase("sent");
            game.erase("received");
        }
        std::ofstream(ledger_path(boards[board].directory)) << json.dump(1);
    }
    quiet();
    visit_board(1, [&] { write_message(a, 1, "have fun"); });
    quiet();
    std::vector<std::string> shown;
    visit_board(2, [&] { shown = read_messages(b, 1); });
    EXPECT_EQ(shown, std::vector<std::string>({"have fun"}));
    // Both were read: neither is offered to unsend any more.
    quiet();
    open(1);
    EXPECT_EQ(unsendable(a, 1), std::vector<std::string> {});
    close();
    EXPECT_EQ(ledger_of(boards[1]).tidings.count("P1@B01"), 0u);
}

TEST_F(MemberGames, AGameUnderAnOlderLedgerGoesOnWithoutSendingAnythingAgain) {
    int a = 0, b = 0;
    start_game(a, b);
    play(2, b, 1, "11-15");
    quiet();
    // Both ledgers as the version that knew this board's actions by their
    // places wrote them.
    for (int board : {1, 2}) {
        nlohmann::json json = nlohmann::json::parse(read_file(ledger_path(boards[board].directory)));
        json["version"] = 2;
        for (auto& game : json["ledger"]["games"]) {
            game.erase("handed");
            for (auto& action : game["actions"]) action.erase("serial");
        }
        std::ofstream(ledger_path(boards[board].directory)) << json.dump(1);
    }
    const std::int64_t sent[] = {state_of(boards[1]).links[0].packets_out, state_of(boards[2]).links[0].packets_out};
    quiet();
    EXPECT_EQ(state_of(boards[1]).links[0].packets_out, sent[0]);
    EXPECT_EQ(state_of(boards[2]).links[0].packets_out, sent[1]);
    play(1, a, 1, "23-18");
    quiet();
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
    EXPECT_EQ(logged(2, "B01-1").size(), 4u); // challenge, answer, two moves
}

TEST_F(MemberGames, AGameIsAbandonedOnlyAfterThirtyDaysOfSilenceAndEndsDrawnOnBothBoards) {
    int a = 0, b = 0;
    start_game(a, b);
    quiet();
    const auto abandon = [&](int board, const std::string& id) {
        open(board);
        std::string refusal;
        league_round(store(), boards[board].directory, fake.wall, Quiet::ignored,
                     [&](DataSide& side) { return refusal = abandon_league_game(side, id); });
        close();
        return refusal;
    };
    fake.wall += 29 * 86400;
    // Of this game: the board's other games may have been heard from since.
    EXPECT_EQ(abandon(1, "B01-1"), "B02 has sent nothing of B01-1 for 29 days; a game may be abandoned after 30 days of silence");
    EXPECT_EQ(abandon(1, "B01-9"), "no league game of this board is called B01-9");
    fake.wall += 2 * 86400;
    EXPECT_EQ(abandon(1, "B01-1"), "");
    EXPECT_EQ(abandon(1, "B01-1"), "the league game B01-1 has ended already");
    quiet();
    const std::string why = "abandoned by the sysop of B01 after 31 days without word from B02";
    for (int board : {1, 2}) {
        EXPECT_EQ(game_of(board, "B01-1").result, "drawn");
        EXPECT_EQ(ledger_of(boards[board]).tidings.at(board == 1 ? "P1@B01" : "P1@B02").back(),
                  std::string("Your game with ") + (board == 1 ? "P1@B02" : "P1@B01") + " ended drawn: " + why + ".");
    }
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
}

} // namespace
} // namespace quorvel::testing
