// The hub's sync killed with SIGKILL before each of its changes of the file
// system, in turn, while the other boards' answers to the hub's players are
// on their way: from B01 a draw offer in a running game and the acceptance
// of a challenge, from B02 a resignation; and the hub's player has accepted
// a challenge from B02, which the round hands out. Each changes the game or
// the challenge in the hub's data file and the hub's ledger alike. After
// each kill the next syncs end the round, and then the offer waits for the
// hub's player, who agrees to it; both boards of each game log the same
// actions and see the same game: the drawn game and the resigned one have
// ended with the same result on both boards, the challenges have become
// games on both, and `check` finds the files sound.
#include <gtest/gtest.h>

#include "game/challenge_actions.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "league/member_games.h"
#include "support/league_run.h"

namespace quorvel::testing {
namespace {

class LeagueLedgerKill : public MemberGames {
protected:
    // The game on the board that the league knows by that id, as its ledger
    // and its data file have it: "stage result draw-offer".
    std::string seen_on(int board, const std::string& id) {
        const league::LeagueGame game = game_of(board, id);
        std::string text = game.stage == league::GameStage::challenged ? "challenged"
                           : game.stage == league::GameStage::running  ? "running"
                                                                       : "ended " + game.result;
        if (game.stage == league::GameStage::running) {
            open(board);
            const GameRecord g = read<GameRecord>(game.game);
            close();
            text += g.draw_state == 0 ? " no offer" : " an offer";
        }
        return text;
    }
};

TEST_F(LeagueLedgerKill, ASyncKilledAtAnyStepKeepsTheOtherBoardsAnswersInGameAndLedgerAlike) {
    int on_b01 = 0, offered = 0, on_b02 = 0, resigned = 0;
    start_game(1, 0, on_b01, offered);   // B01's P1 against the hub's P1, at home on the hub
    start_game(2, 0, on_b02, resigned);  // and B02's P1 against him
    quiet();
    play(0, offered, 1, "11-15");  // the hub's P1 plays black in both
    play(0, resigned, 1, "11-15");
    quiet();
    // The hub's P2 challenges B01's P2.
    const int p2_of_b01 = number_of(0, "P2@B01");
    visit_board(0, [&] {
        PlayerRecord hal = player(2), bea = player(p2_of_b01);
        ASSERT_EQ(game::issue_challenge(store(), hal, bea, game::k_challenger_red).refusal,
                  game::ChallengeRefusal::none);
    });
    // B02's P2 challenges the hub's P2.
    const int p2_of_hub = number_of(2, "P2@HUB");
    visit_board(2, [&] {
        PlayerRecord bea = player(2), hal = player(p2_of_hub);
        ASSERT_EQ(game::issue_challenge(store(), bea, hal, game::k_challenger_red).refusal,
                  game::ChallengeRefusal::none);
    });
    quiet();
    const std::string offer_id = "B01-1", resign_id = "B02-1", challenge_id = "HUB-1", answer_id = "B02-2";
    visit_board(1, [&] {
        GameRecord g = read<GameRecord>(on_b01);
        ASSERT_EQ(game::offer_draw(store(), g, player(1)), game::EndOutcome::done);
        PlayerRecord bea = player(2);
        for (std::uint16_t slot : bea.slots)
            if (slot & k_challenge_mark) game::answer_challenge(store(), bea, slot & ~k_challenge_mark, true);
    });
    visit_board(2, [&] { resign(on_b02, 1); });
    visit_board(2);
    carry_all(boards);
    // The hub's P2 accepts B02's challenge, which the next round hands out.
    open(0);
    PlayerRecord hal = player(2);
    for (std::uint16_t slot : hal.slots)
        if (slot & k_challenge_mark) game::answer_challenge(store(), hal, slot & ~k_challenge_mark, true);
    close();
    const int kills = sync_killed_at_each_change(dir.path(), boards[0].directory, [&](const std::string& where) {
        const CommandRun again = run_quorvel("league sync", boards[0].directory);
        ASSERT_EQ(again.code, 0) << where << "\n" << again.err;
        quiet();
        // The hub's P2 has the challenge's answer to take, as at any visit.
        visit_board(0, [&] {
            PlayerRecord hal = player(2);
            for (std::uint16_t slot : hal.slots)
                if (slot & k_challenge_mark) {
                    EXPECT_TRUE(game::take_answer(store(), hal, slot & ~k_challenge_mark));
                }
        });
        quiet();
        EXPECT_EQ(seen_on(0, offer_id), "running an offer") << where;
        EXPECT_EQ(seen_on(1, offer_id), "running an offer") << where;
        // The hub's P1 agrees to the draw.
        visit_board(0, [&] {
            GameRecord g = read<GameRecord>(offered);
            PlayerRecord p = player(1);
            EXPECT_EQ(game::answer_draw(store(), g, p, true), game::EndOutcome::done);
        });
        quiet();
        for (const auto& [id, other] : {std::pair {offer_id, 1}, std::pair {resign_id, 2}, std::pair {challenge_id, 1},
                                        std::pair {answer_id, 2}})
            EXPECT_EQ(logged(0, id), logged(other, id)) << where << ": " << id;
        EXPECT_EQ(seen_on(0, offer_id), "ended drawn") << where;
        EXPECT_EQ(seen_on(1, offer_id), "ended drawn") << where;
        EXPECT_EQ(seen_on(0, answer_id), "running no offer") << where;
        EXPECT_EQ(seen_on(2, answer_id), "running no offer") << where;
        EXPECT_EQ(seen_on(0, resign_id), "ended won") << where;
        EXPECT_EQ(seen_on(2, resign_id), "ended lost") << where;
        EXPECT_EQ(seen_on(0, challenge_id), "running no offer") << where;
        EXPECT_EQ(seen_on(1, challenge_id), "running no offer") << where;
        for (int board : {0, 1, 2}) EXPECT_EQ(file_faults(boards[board]), std::vector<std::string> {}) << where;
    });
    EXPECT_GT(kills, 10);
}

} // namespace
} // namespace quorvel::testing
