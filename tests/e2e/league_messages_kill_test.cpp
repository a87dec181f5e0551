// The hub's sync killed with SIGKILL before each of its changes of the file
// system, in turn, while the messages of a league game are on their way both
// ways: from B01 a new message, the unsend of an unread one and the report of
// two of the hub player's messages read, one of which he has taken back
// meanwhile; from the hub a new message and a move of its player, and a new
// player. After each kill the next syncs end the round, and then B01 knows
// the new player, both boards hold the same moves, every message is shown
// once, the unsent one never, the sender of the one read before he took it
// back is told once, no message read stays offered to unsend, and `check`
// finds the files sound.
#include <gtest/gtest.h>

#include "league/member_games.h"
#include "support/league_run.h"

namespace quorvel::testing {
namespace {

std::vector<std::string> tidings_of(const league::Ledger& ledger, const std::string& player) {
    const auto found = ledger.tidings.find(player);
    return found == ledger.tidings.end() ? std::vector<std::string> {} : found->second;
}

class LeagueMessagesKill : public MemberGames {};

TEST_F(LeagueMessagesKill, ASyncKilledAtAnyStepShowsEachMessageOnceHonoursOrTellsEachUnsendAndSendsEachMove) {
    int h = 0, b = 0;
    start_game(0, 1, h, b); // the hub's P1 against B01's P1
    play(1, b, 1, "11-15"); // B01's P1 plays black
    visit_board(1, [&] {
        write_message(b, 1, "first");
        write_message(b, 1, "second");
    });
    visit_board(0, [&] {
        write_message(h, 1, "from the hub");
        write_message(h, 1, "keep this");
    });
    quiet();
    visit_board(1, [&] {
        EXPECT_EQ(read_messages(b, 1), std::vector<std::string>({"from the hub", "keep this"}));
        unsend(b, 1, "first");
        write_message(b, 1, "third");
    });
    carry_all(boards);
    open(0);
    unsend(h, 1, "from the hub"); // read on B01 already
    write_message(h, 1, "hub again");
    GameRecord g = read<GameRecord>(h);
    PlayerRecord ann = player(1);
    ASSERT_EQ(game::make_move(store(), g, ann, move("23-18")), game::MoveOutcome::played);
    {
        datafile::Store::Action action(store());
        PlayerRecord newcomer = make_player(3, "P3"); // whom B01 is to hear of
        store().add(newcomer);
    }
    close();
    const int kills = sync_killed_at_each_change(dir.path(), boards[0].directory, [&](const std::string& where) {
        const CommandRun again = run_quorvel("league sync", boards[0].directory);
        ASSERT_EQ(again.code, 0) << where << "\n" << again.err;
        quiet();
        std::vector<std::string> on_hub, on_b01;
        visit_board(0, [&] { on_hub = read_messages(h, 1); });
        visit_board(1, [&] { on_b01 = read_messages(b, 1); });
        quiet();
        EXPECT_EQ(on_hub, std::vector<std::string>({"second", "third"})) << where;
        EXPECT_EQ(on_b01, std::vector<std::string>({"hub again"})) << where;
        EXPECT_EQ(tidings_of(ledger_of(boards[0]), "P1@HUB"),
                  std::vector<std::string>(
                      {"Your message \"from the hub\" to P1@B01 had been read before you took it back."}))
            << where;
        EXPECT_EQ(tidings_of(ledger_of(boards[1]), "P1@B01"), std::vector<std::string> {}) << where;
        open(0);
        EXPECT_EQ(unsendable(h, 1), std::vector<std::string> {}) << where;
        close();
        open(1);
        EXPECT_EQ(unsendable(b, 1), std::vector<std::string> {}) << where;
        close();
        EXPECT_NE(number_of(1, "P3@HUB"), 0) << where;
        EXPECT_EQ(logged(0, "HUB-1"), logged(1, "HUB-1")) << where;
        EXPECT_EQ(logged(1, "HUB-1").size(), 4u) << where; // challenge, answer, two moves
        for (int board : {0, 1}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {}) << where;
    });
    EXPECT_GT(kills, 10);
}

} // namespace
} // namespace quorvel::testing
