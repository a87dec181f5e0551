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
#include "league/packet.h"
#include "support/fake_platform.h"
#include "tools/dump.h"
#include "tools/league_view.h"

namespace quorvel::testing {
namespace {

using namespace league;

MoveEntry move(const char* text) {
    MoveEntry entry {};
    EXPECT_TRUE(checkers::parse_move(text, entry)) << text;
    return entry;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// HUB, B01 and B02, two players each (P1, P2); the clock a fake one.
class MemberGames : public ::testing::Test {
protected:
    void SetUp() override {
        fake.wall = 1800000000;
        platform::install(&fake);
        boards = lay_out_star(dir, 3);
        add_players(boards, 2);
        quiet();
    }
    void TearDown() override {
        file.reset();
        platform::install(nullptr);
    }
    datafile::Store& store() { return file->store; }
    void open(int board) { file = std::make_unique<BoardFile>(boards[board]); }
    void close() { file.reset(); }

    // A visit's round on the board, with what its players do between.
    void visit_board(int board, const std::function<void()>& act = {}) {
        open(board);
        const RoundResult result = league_round(store(), boards[board].directory, fake.wall);
        EXPECT_EQ(result.fault, "");
        if (act) act();
        league_round(store(), boards[board].directory, fake.wall);
        close();
    }
    // Rounds and a mailer that loses nothing, until nothing moves.
    void quiet() {
        for (int i = 0; i < 12; ++i) {
            for (int board = 0; board < 3; ++board) visit_board(board);
            if (carry_all(boards) == 0 && i > 2) return;
            fake.wall += 60;
        }
    }
    template <class Record>
    Record read(int n) {
        Record record {};
        store().read(n, record);
        return record;
    }
    PlayerRecord player(int user) {
        PlayerRecord record {};
        EXPECT_TRUE(datafile::find_player_by_number(store(), user, record)) << user;
        return record;
    }
    int number_of(int board, const std::string& id) {
        const RosterEntry* entry = roster_entry(ledgers[board] = ledger_of(boards[board]), id);
        return entry ? entry->user_number : 0;
    }
    // P1 of B01 challenges P1 of B02 (who plays black: the challenger chose
    // red), and B02's P1 accepts; the game's record on each member.
    void start_game(int& on_b01, int& on_b02) { start_game(1, 2, on_b01, on_b02); }
    // The same between the P1 of two boards, the second the game's home.
    void start_game(int challenger, int home, int& on_challenger, int& on_home) {
        const int remote = number_of(challenger, "P1@" + boards[home].board.tag);
        visit_board(challenger, [&] {
            PlayerRecord ann = player(1), bob = player(remote);
            ASSERT_EQ(game::issue_challenge(store(), ann, bob, game::k_challenger_red).refusal, game::ChallengeRefusal::none);
        });
        quiet();
        visit_board(home, [&] {
            PlayerRecord bob = player(1);
            for (std::uint16_t slot : bob.slots)
                if (slot & k_challenge_mark) on_home = game::answer_challenge(store(), bob, slot & ~k_challenge_mark, true).game;
        });
        quiet();
        visit_board(challenger, [&] {
            PlayerRecord ann = player(1);
            for (std::uint16_t slot : ann.slots)
                if (slot & k_challenge_mark) {
                    ASSERT_TRUE(game::take_answer(store(), ann, slot & ~k_challenge_mark));
                }
            for (std::uint16_t slot : player(1).slots)
                if (slot != 0 && slot != on_challenger) on_challenger = slot;
        });
    }
    // The player `user` of the board moves in game record n.
    void play(int board, int n, int user, const char* text) {
        visit_board(board, [&] {
            GameRecord g = read<GameRecord>(n);
            PlayerRecord p = player(user);
            ASSERT_NE(game::make_move(store(), g, p, move(text)), game::MoveOutcome::illegal) << text;
        });
    }
    // The player `user` resigns game record n on the open board.
    void resign(int n, int user) {
        GameRecord g = read<GameRecord>(n);
        PlayerRecord p = player(user);
        ASSERT_EQ(game::resign(store(), g, p), game::EndOutcome::done);
    }
    // The player `user` of the open board writes a message in game record n.
    void write_message(int n, int user, const std::string& text) {
        GameRecord g = read<GameRecord>(n);
        game::add_note(store(), g, game::own_chain(g, player(user).user_number, true), text);
    }
    // The texts of the messages he has sent that are still offered to unsend.
    std::vector<std::string> unsendable(int n, int user) {
        const GameRecord g = read<GameRecord>(n);
        std::vector<std::string> texts;
        NoteRecord note {};
        for (int r = g.note_chains[game::own_chain(g, player(user).user_number, true)]; r != 0 && game::read_note(store(), r, note);
             r = note.next_note)
            texts.push_back(note.text);
        return texts;
    }
    // He unsends his message of that text.
    void unsend(int n, int user, const std::string& text) {
        GameRecord g = read<GameRecord>(n);
        NoteRecord note {};
        for (int r = g.note_chains[game::own_chain(g, player(user).user_number, true)], previous = 0;
             r != 0 && game::read_note(store(), r, note); previous = r, r = note.next_note)
            if (text == note.text) return game::remove_note(store(), g, r, previous);
        ADD_FAILURE() << "no message " << text;
    }
    // He opens the game and is shown his opponent's messages, which go.
    std::vector<std::string> read_messages(int n, int user) {
        GameRecord g = read<GameRecord>(n);
        const int chain = game::own_chain(g, player(user).user_number, true) == game::k_messages_from_red
                              ? game::k_messages_from_black
                              : game::k_messages_from_red;
        std::vector<std::string> texts;
        NoteRecord note {};
        for (int r = g.note_chains[chain]; r != 0 && game::read_note(store(), r, note); r = note.next_note) {
            texts.push_back(note.text);
            store().free(r);
        }
        g.note_chains[chain] = 0;
        store().write(g.record_number, g);
        return texts;
    }
    std::vector<std::string> logged(int board, const std::string& id) {
        std::vector<std::string> texts;
        const Ledger ledger = ledger_of(boards[board]);
        for (const LeagueGame& game : ledger.games)
            if (game.id == id)
                for (const Logged& l : game.actions) {
                    nlohmann::json text = nlohmann::json::parse(l.text);
                    text.erase("seen");
                    texts.push_back(text.dump() + " " + l.position);
                }
        return texts;
    }
    LeagueGame game_of(int board, const std::string& id) {
        for (const LeagueGame& game : ledger_of(boards[board]).games)
            if (game.id == id) return game;
        ADD_FAILURE() << "no game " << id;
        return {};
    }

    TempDir dir;
    FakePlatform fake;
    std::vector<LeagueBoard> boards;
    Ledger ledgers[3];
    std::unique_ptr<BoardFile> file;
};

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

TEST_F(MemberGames, MessagesCountedByAnOlderLedgerAreNotSentAgain) {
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
}

TEST_F(MemberGames, AGameIsAbandonedOnlyAfterThirtyDaysOfSilenceAndEndsDrawnOnBothBoards) {
    int a = 0, b = 0;
    start_game(a, b);
    quiet();
    const auto abandon = [&](int board) {
        open(board);
        std::string refusal;
        league_round(store(), boards[board].directory, fake.wall, [&](DataSide& side) {
            LeagueGame* game = league_game(side.ledger, "B01-1");
            if (fake.wall - game->heard < k_abandon_seconds) return refusal = "too soon";
            end_league_game(side, *game, "abandoned", "abandoned");
            return std::string();
        });
        close();
        return refusal;
    };
    fake.wall += 29 * 86400;
    EXPECT_EQ(abandon(1), "too soon");
    fake.wall += 2 * 86400;
    EXPECT_EQ(abandon(1), "");
    quiet();
    for (int board : {1, 2}) {
        EXPECT_EQ(game_of(board, "B01-1").result, "drawn");
        EXPECT_EQ(ledger_of(boards[board]).tidings.at(board == 1 ? "P1@B01" : "P1@B02").back(),
                  board == 1 ? "Your game with P1@B02 ended drawn: abandoned."
                             : "Your game with P1@B01 ended drawn: abandoned.");
    }
    EXPECT_EQ(logged(1, "B01-1"), logged(2, "B01-1"));
}

} // namespace
} // namespace quorvel::testing
