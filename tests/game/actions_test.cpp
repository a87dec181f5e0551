// The game's actions on a data file, with no visit and no screen: what the
// file holds after each, and the refusals that leave it as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/data_file_fixture.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/move_action.h"
#include "game/move_chain.h"
#include "game/notation.h"
#include "game/note_actions.h"
#include "game/player_removal.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace game;

constexpr StoredTime k_now = 1766400000; // an even second

// Parses the text into a zeroed entry. Moves that break the rules of play still have to parse, so
// that the refusal tested comes from make_move and not from here.
MoveEntry move(const char* text) {
    MoveEntry entry {};
    EXPECT_TRUE(checkers::parse_move(text, entry)) << text;
    return entry;
}

// Ann (user 1, record 1) and Bob (user 2, record 2); a game between them is
// game 1 of make_game: Ann red, Bob black, black to move.
class GameActions : public DataFileTest {
protected:
    // The players go only into the builder. A test adds its own records and then calls open(file),
    // so whatever belongs in the data file has to be added before that call.
    void SetUp() override {
        DataFileTest::SetUp();
        fake.wall = k_now;
        ann = file.add(make_player(1, "Ann"));
        bob = file.add(make_player(2, "Bob"));
    }

    // A game of Ann and Bob in both players' slots, with the pieces given
    // (red's orientation) or at the start.
    int add_game(const std::vector<std::pair<int, std::uint8_t>>& pieces = {}) {
        // Without pieces the board of make_game stays as it is. With them it is cleared first, so
        // only the listed squares are filled.
        GameRecord g = make_game(1);
        if (!pieces.empty()) {
            std::fill(std::begin(g.board), std::end(g.board), 0);
            for (const auto& [square, piece] : pieces) g.board[square] = piece;
        }
        const int n = file.add(g);
        // A running game sits in a slot as its bare record number, while a challenge goes in
        // through challenge_slot.
        file.at<PlayerRecord>(ann).slots[0] = static_cast<std::uint16_t>(n);
        file.at<PlayerRecord>(bob).slots[0] = static_cast<std::uint16_t>(n);
        return n;
    }

    // Reads through the store, giving the copy that a caller would hold and pass to an action.
    template <class Record>
    Record read(int n) {
        Record record {};
        visit_store().read(n, record);
        return record;
    }
    // Reads from the bytes of the data file instead of the store, so a test sees what was really
    // written and not what a caller's copy says.
    template <class Record>
    Record stored(int n) {
        return record_at<Record>(data_file(), n);
    }

    FileBuilder file;
    // These are record numbers. They happen to equal the user numbers because the two players are
    // added first, but slots and reads go by record and the rules of a game by user.
    int ann = 0;
    int bob = 0;
};

// One action has to write three records: the challenge and both players. An answer of 0 marks the
// challenge as still open.
TEST_F(GameActions, AChallengeIsStoredInBothPlayersSlots) {
    open(file);
    PlayerRecord challenger = read<PlayerRecord>(ann);
    PlayerRecord challengee = read<PlayerRecord>(bob);
    const Issued issued = issue_challenge(visit_store(), challenger, challengee, k_coin_toss);
    ASSERT_EQ(issued.refusal, ChallengeRefusal::none);
    const ChallengeRecord challenge = stored<ChallengeRecord>(issued.challenge);
    EXPECT_EQ(challenge.record_type, type_challenge);
    EXPECT_EQ(challenge.challenger, 1);
    EXPECT_EQ(challenge.challengee, 2);
    EXPECT_EQ(challenge.colour_choice, k_coin_toss);
    EXPECT_EQ(challenge.answer, 0);
    EXPECT_EQ(std::string(challenge.challenger_name), "Ann");
    EXPECT_EQ(std::string(challenge.challengee_name), "Bob");
    EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], challenge_slot(issued.challenge));
    EXPECT_EQ(stored<PlayerRecord>(ann).last_on, k_now);
    EXPECT_EQ(stored<PlayerRecord>(bob).slots[0], challenge_slot(issued.challenge));
    EXPECT_EQ(challenger.slots[0], challenge_slot(issued.challenge)) << "the caller's copy follows";
}

TEST_F(GameActions, AChallengeThatMayNotBeIssuedWritesNothing) {
    struct Case {
        const char* what;
        // How many slots are taken beforehand; five is the maximum.
        int full_slots_of_ann, full_slots_of_bob;
        bool bob_refuses, to_herself;
        ChallengeRefusal refusal;
    };
    const Case cases[] = {
        {"the challenger at the maximum", 5, 0, false, false, ChallengeRefusal::challenger_full},
        {"a challengee who takes no challenges", 0, 0, true, false, ChallengeRefusal::refuses_challenges},
        {"the challengee at the maximum", 0, 5, false, false, ChallengeRefusal::challengee_full},
        {"a challenge to oneself", 0, 0, false, true, ChallengeRefusal::self},
    };
    // Each case works on its own copy of the builder and opens a new data file, so no case sees
    // the slots or options of another.
    for (const Case& c : cases) {
        FileBuilder f = file;
        // Numbers from 100 up name no record in this small file, so the refusal has to come from
        // the slots being taken, not from what they point to.
        for (int i = 0; i < c.full_slots_of_ann; ++i) f.at<PlayerRecord>(ann).slots[i] = static_cast<std::uint16_t>(100 + i);
        for (int i = 0; i < c.full_slots_of_bob; ++i) f.at<PlayerRecord>(bob).slots[i] = static_cast<std::uint16_t>(100 + i);
        if (c.bob_refuses) f.at<PlayerRecord>(bob).option_bits |= k_refuses_challenges;
        open(f);
        // Taken after opening, so that the comparison covers only what the action itself writes.
        const std::string before = data_file();
        PlayerRecord challenger = read<PlayerRecord>(ann);
        // For a challenge to herself Ann is read twice, into two separate copies, so the refusal
        // has to come from the numbers and not from the same object being passed.
        PlayerRecord challengee = read<PlayerRecord>(c.to_herself ? ann : bob);
        EXPECT_EQ(issue_challenge(visit_store(), challenger, challengee, k_challenger_black).refusal, c.refusal) << c.what;
        EXPECT_EQ(data_file(), before) << c.what;
        visit_store().close();
    }
}

// Follows a challenge through both halves: the challengee's answer creates the game, and the
// challenger's take_answer later moves it into her slot. Between the two her slot still holds the
// challenge.
TEST_F(GameActions, AnAcceptanceMakesTheGameWithTheColoursChosenOrTossed) {
    struct Case {
        char colour;
        StoredTime second;
        // User numbers, with Ann (1) as the challenger. The winner of the toss gets black.
        int black, red;
        // Stays 0 when the challenger named the colour, because then nothing is tossed.
        char toss;
    };
    const Case cases[] = {
        {k_challenger_black, k_now, 1, 2, 0},
        {k_challenger_red, k_now, 2, 1, 0},
        {k_coin_toss, k_now + 1, 2, 1, k_toss_won_by_challengee}, // an odd second: the challengee's
        {k_coin_toss, k_now, 1, 2, k_toss_won_by_challenger},
    };
    for (const Case& c : cases) {
        FileBuilder f = file;
        const int n = f.add(make_challenge(1, "Ann", 2, "Bob", 0, c.colour));
        f.at<PlayerRecord>(ann).slots[0] = challenge_slot(n);
        // Bob holds the challenge in slot 3, not the first, so the answer has to look for it and
        // put the game in that very place.
        f.at<PlayerRecord>(bob).slots[3] = challenge_slot(n);
        open(f);
        // The second of the answer decides the toss, so the clock is set before answer_challenge
        // is called.
        fake.wall = c.second;
        PlayerRecord challengee = read<PlayerRecord>(bob);
        const Answered answered = answer_challenge(visit_store(), challengee, n, true);
        const std::string what = std::string(1, c.colour) + " at " + std::to_string(c.second);
        ASSERT_EQ(answered.outcome, AnswerOutcome::accepted) << what;
        EXPECT_EQ(answered.toss_result, c.toss) << what;
        const GameRecord game = stored<GameRecord>(answered.game);
        EXPECT_EQ(game.black_number, c.black) << what;
        EXPECT_EQ(game.red_number, c.red) << what;
        EXPECT_EQ(game.to_move, k_black_to_move);
        EXPECT_EQ(game.move_count, 0);
        EXPECT_EQ(game.started_time, c.second);
        const ChallengeRecord challenge = stored<ChallengeRecord>(n);
        EXPECT_EQ(challenge.answer, k_accepted) << what;
        // The challenge keeps the number of the new game, which ties the answered challenge to the
        // record that Ann's slot takes below.
        EXPECT_EQ(challenge.game_record, answered.game);
        EXPECT_EQ(challenge.toss_result, c.toss) << what;
        EXPECT_EQ(challenge.answer_time, c.second);
        EXPECT_EQ(stored<PlayerRecord>(bob).slots[3], answered.game) << "the challengee's slot takes the game";
        EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], challenge_slot(n)) << "until the challenger sees the answer";

        // Read only now, so that her copy matches the file as the answer left it.
        PlayerRecord challenger = read<PlayerRecord>(ann);
        EXPECT_TRUE(take_answer(visit_store(), challenger, n));
        EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], answered.game);
        EXPECT_EQ(stored<AnyRecord>(n).record_type, type_free) << "the challenge is released";
        visit_store().close();
    }
}

// Bob's slot is free as soon as he refuses, but Ann's keeps the challenge until take_answer shows
// her the refusal. There is no game to take its place, so her slot then becomes 0.
TEST_F(GameActions, ARefusalFreesTheSlotAndWaitsForTheChallenger) {
    const int n = file.add(make_challenge(1, "Ann", 2, "Bob", 0));
    file.at<PlayerRecord>(ann).slots[0] = challenge_slot(n);
    file.at<PlayerRecord>(bob).slots[0] = challenge_slot(n);
    open(file);
    PlayerRecord challengee = read<PlayerRecord>(bob);
    EXPECT_EQ(answer_challenge(visit_store(), challengee, n, false).outcome, AnswerOutcome::refused);
    EXPECT_EQ(stored<ChallengeRecord>(n).answer, k_refused);
    EXPECT_EQ(stored<PlayerRecord>(bob).slots[0], 0);
    PlayerRecord challenger = read<PlayerRecord>(ann);
    EXPECT_TRUE(take_answer(visit_store(), challenger, n));
    EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], 0);
}

// Who may act depends on the answer: while it is 0 the challengee may answer and the challenger
// may retract, and after that only the challenger may take the answer. Every case breaks this in
// one way and must leave the file byte for byte as it was.
TEST_F(GameActions, AChallengeIsAnsweredTakenAndRetractedOnlyByItsPlayersInItsTime) {
    struct Case {
        const char* what;
        std::int16_t answer;
        // Returns true if the action went through, so that answers, takings and retractions, with
        // their different results, can be checked by one line.
        bool (*act)(PlayerRecord& ann, PlayerRecord& bob, int challenge);
    };
    const Case cases[] = {
        {"an answer from the challenger", 0,
         [](PlayerRecord& ann, PlayerRecord&, int n) { return answer_challenge(visit_store(), ann, n, true).outcome != AnswerOutcome::not_open; }},
        {"a second answer", k_accepted,
         [](PlayerRecord&, PlayerRecord& bob, int n) { return answer_challenge(visit_store(), bob, n, true).outcome != AnswerOutcome::not_open; }},
        {"the answer taken before it is given", 0, [](PlayerRecord& ann, PlayerRecord&, int n) { return take_answer(visit_store(), ann, n); }},
        {"the answer taken by the challengee", k_refused, [](PlayerRecord&, PlayerRecord& bob, int n) { return take_answer(visit_store(), bob, n); }},
        {"a retraction once answered", k_refused, [](PlayerRecord& ann, PlayerRecord&, int n) { return retract_challenge(visit_store(), ann, n); }},
        {"a retraction by the challengee", 0, [](PlayerRecord&, PlayerRecord& bob, int n) { return retract_challenge(visit_store(), bob, n); }},
    };
    for (const Case& c : cases) {
        FileBuilder f = file;
        const int n = f.add(make_challenge(1, "Ann", 2, "Bob", static_cast<char>(c.answer)));
        f.at<PlayerRecord>(ann).slots[0] = challenge_slot(n);
        // Bob's slot holds the challenge only while it is open. In the answered cases it is empty,
        // as a refusal leaves it.
        f.at<PlayerRecord>(bob).slots[0] = c.answer == 0 ? challenge_slot(n) : 0;
        open(f);
        const std::string before = data_file();
        PlayerRecord a = read<PlayerRecord>(ann);
        PlayerRecord b = read<PlayerRecord>(bob);
        EXPECT_FALSE(c.act(a, b, n)) << c.what;
        EXPECT_EQ(data_file(), before) << c.what;
        visit_store().close();
    }
}

// Only Ann's copy is handed in, so Bob's record has to be found and cleared through the challenge
// itself.
TEST_F(GameActions, ARetractedChallengeLeavesBothSlotsAndTheFile) {
    const int n = file.add(make_challenge(1, "Ann", 2, "Bob", 0));
    file.at<PlayerRecord>(ann).slots[0] = challenge_slot(n);
    file.at<PlayerRecord>(bob).slots[0] = challenge_slot(n);
    open(file);
    PlayerRecord challenger = read<PlayerRecord>(ann);
    EXPECT_TRUE(retract_challenge(visit_store(), challenger, n));
    EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], 0);
    EXPECT_EQ(stored<PlayerRecord>(bob).slots[0], 0);
    EXPECT_EQ(stored<AnyRecord>(n).record_type, type_free);
}

// The move is held in two places, the board and the chain of move records, and both are checked. A
// man going from 9 to 13 empties the one square and fills the other.
TEST_F(GameActions, AMoveIsStoredAfterTheHistoryAndTheTurnPasses) {
    const int n = add_game();
    open(file);
    GameRecord game = read<GameRecord>(n);
    PlayerRecord black = read<PlayerRecord>(bob);
    EXPECT_EQ(make_move(visit_store(), game, black, move("9-13")), MoveOutcome::played);
    const GameRecord after = stored<GameRecord>(n);
    EXPECT_EQ(after.move_count, 1);
    EXPECT_EQ(after.to_move, k_red_to_move);
    EXPECT_EQ(after.stamp_time, k_now);
    EXPECT_EQ(after.board[checkers::board_square(9)], 0);
    EXPECT_EQ(after.board[checkers::board_square(13)], checkers::k_black_man);
    // Started from the stored game and not from the caller's copy, so the link from the game to
    // its move record has to be in the file.
    const MoveChain chain = read_game_moves(visit_store(), after);
    ASSERT_EQ(chain.moves.size(), 1u);
    EXPECT_EQ(checkers::move_notation(chain.moves[0]), "9-13");
    // Compares the whole record, so a field changed only in the file or only in memory shows.
    // Callers go on using their copy for the next move.
    EXPECT_EQ(std::memcmp(&game, &after, sizeof game), 0) << "the caller's copy is what was written";
}

// Each of these moves is well formed but not allowed: by the wrong player, against the rules of
// play, or in a game already over. The last one, 9-13, would be legal if the game were still
// running.
TEST_F(GameActions, AMoveThatMayNotBeMadeWritesNothing) {
    struct Case {
        const char* what;
        int user;
        const char* text;
        std::int16_t result;
        MoveOutcome outcome;
    };
    const Case cases[] = {
        {"red before black", 1, "22-18", k_result_running, MoveOutcome::not_your_turn},
        {"an onlooker", 3, "9-13", k_result_running, MoveOutcome::not_your_turn},
        {"a step two rows on", 2, "9-18", k_result_running, MoveOutcome::illegal},
        {"a step onto an own man", 2, "5-9", k_result_running, MoveOutcome::illegal},
        {"a step from an empty square", 2, "13-17", k_result_running, MoveOutcome::illegal},
        {"a move with red's man", 2, "21-17", k_result_running, MoveOutcome::illegal},
        {"a move in an ended game", 2, "9-13", k_result_red_resigned, MoveOutcome::not_running},
    };
    for (const Case& c : cases) {
        FileBuilder f = file;
        // The onlooker is a registered player, so he is refused for having no part in the game and
        // not for being unknown.
        f.add(make_player(3, "Cid"));
        GameRecord g = make_game(1);
        g.result = c.result;
        const int n = f.add(g);
        open(f);
        const std::string before = data_file();
        GameRecord game = read<GameRecord>(n);
        // Made up from the user number alone, with no name: the number is what decides whose turn
        // it is.
        PlayerRecord mover = make_player(c.user, "");
        EXPECT_EQ(make_move(visit_store(), game, mover, move(c.text)), c.outcome) << c.what;
        EXPECT_EQ(data_file(), before) << c.what;
        visit_store().close();
    }
}

// Two lone kings step to and fro in opposite corners, so the game can go on without captures or an
// end while the moves pile up.
TEST_F(GameActions, TheNinthMoveStartsASecondMoveRecord) {
    const int n = add_game({{1, checkers::k_black_king}, {62, checkers::k_red_king}});
    open(file);
    GameRecord game = read<GameRecord>(n);
    // Black comes first, so i % 2 picks the player whose turn it is.
    PlayerRecord players[2] = {read<PlayerRecord>(bob), read<PlayerRecord>(ann)};
    // After four moves the board is back where it began, and so i % 4 repeats the series: the
    // ninth move is 1-6 again.
    const char* shuffle[4] = {"1-6", "32-27", "6-1", "27-32"};
    for (int i = 0; i < 9; ++i) ASSERT_EQ(make_move(visit_store(), game, players[i % 2], move(shuffle[i % 4])), MoveOutcome::played) << i;
    const GameRecord after = stored<GameRecord>(n);
    EXPECT_EQ(after.move_count, 9);
    const MoveRecord first = stored<MoveRecord>(after.first_move_record);
    // A move record holds eight entries. The ninth move opens a new record, linked from the first,
    // and a link of 0 marks the end of the chain.
    EXPECT_EQ(first.entry_count, 8);
    const MoveRecord second = stored<MoveRecord>(first.next_move_record);
    EXPECT_EQ(second.entry_count, 1);
    EXPECT_EQ(second.next_move_record, 0);
    const MoveChain chain = read_game_moves(visit_store(), after);
    EXPECT_EQ(chain.broken, ChainBreak::none);
    ASSERT_EQ(chain.moves.size(), 9u);
    // Checks that the order holds across the join between the two records.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(checkers::move_notation(chain.moves[static_cast<std::size_t>(i)]), shuffle[i % 4]);
}

// Red loses because there is no piece left to move. The winner's slot is freed with the move
// itself, while the loser keeps the game in hers until close_ended_game, which also marks it
// closed.
TEST_F(GameActions, AMoveThatLeavesTheOpponentNoMoveWinsTheGame) {
    // Black's man on 9 takes red's last man on 14.
    const int n = add_game({{checkers::board_square(9), checkers::k_black_man}, {checkers::board_square(14), checkers::k_red_man}});
    open(file);
    GameRecord game = read<GameRecord>(n);
    PlayerRecord black = read<PlayerRecord>(bob);
    EXPECT_EQ(make_move(visit_store(), game, black, move("9x18")), MoveOutcome::won);
    const GameRecord after = stored<GameRecord>(n);
    EXPECT_EQ(after.result, k_result_black_won);
    EXPECT_EQ(after.ended_time, k_now);
    EXPECT_EQ(after.closed, 0) << "until red has seen it";
    EXPECT_EQ(stored<PlayerRecord>(bob).games_won, 1);
    EXPECT_EQ(stored<PlayerRecord>(bob).slots[0], 0);
    EXPECT_EQ(stored<PlayerRecord>(ann).games_lost, 1);
    EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], n);
    EXPECT_EQ(read_game_moves(visit_store(), after).moves[0].capture_flag, 1);

    // Read again after the winning move, because that move has changed Ann's record; an older copy
    // would lack the lost game.
    PlayerRecord red = read<PlayerRecord>(ann);
    EXPECT_TRUE(close_ended_game(visit_store(), game, red));
    EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], 0);
    EXPECT_EQ(stored<GameRecord>(n).closed, 1);
}

// A game that ends adds one to a count of each player: won and lost after a resignation, drawn for
// both after an agreement. Offers, refusals and withdrawals change the draw state alone.
TEST_F(GameActions, ResignationsAndDrawsEndTheGameWithBothPlayersCounts) {
    struct Case {
        const char* what;
        // Gets both players' copies and uses whichever one is to act, so that one table can hold
        // the actions of either side.
        EndOutcome (*act)(GameRecord& game, PlayerRecord& ann, PlayerRecord& bob);
        std::int16_t draw_state; // before
        EndOutcome outcome;
        // What the file must hold afterwards. An agreed draw clears the offer, while a declined
        // one leaves the refusal on record.
        std::int16_t result, draw_after;
        // The counts expected after the action; a 1 can come only from this one game.
        int ann_won, ann_lost, ann_drawn, bob_won, bob_lost, bob_drawn;
    };
    const Case cases[] = {
        {"red resigns", [](GameRecord& g, PlayerRecord& a, PlayerRecord&) { return resign(visit_store(), g, a); }, k_no_draw_offer,
         EndOutcome::done, k_result_red_resigned, k_no_draw_offer, 0, 1, 0, 1, 0, 0},
        {"black resigns", [](GameRecord& g, PlayerRecord&, PlayerRecord& b) { return resign(visit_store(), g, b); }, k_no_draw_offer,
         EndOutcome::done, k_result_black_resigned, k_no_draw_offer, 1, 0, 0, 0, 1, 0},
        {"red offers a draw", [](GameRecord& g, PlayerRecord& a, PlayerRecord&) { return offer_draw(visit_store(), g, a); },
         k_no_draw_offer, EndOutcome::done, k_result_running, k_red_offers_draw, 0, 0, 0, 0, 0, 0},
        {"black agrees", [](GameRecord& g, PlayerRecord&, PlayerRecord& b) { return answer_draw(visit_store(), g, b, true); },
         k_red_offers_draw, EndOutcome::done, k_result_drawn, k_no_draw_offer, 0, 0, 1, 0, 0, 1},
        {"black declines", [](GameRecord& g, PlayerRecord&, PlayerRecord& b) { return answer_draw(visit_store(), g, b, false); },
         k_red_offers_draw, EndOutcome::done, k_result_running, k_black_refused_draw, 0, 0, 0, 0, 0, 0},
        {"red answers her own offer", [](GameRecord& g, PlayerRecord& a, PlayerRecord&) { return answer_draw(visit_store(), g, a, true); },
         k_red_offers_draw, EndOutcome::no_offer, k_result_running, k_red_offers_draw, 0, 0, 0, 0, 0, 0},
        {"an answer with no offer", [](GameRecord& g, PlayerRecord&, PlayerRecord& b) { return answer_draw(visit_store(), g, b, true); },
         k_no_draw_offer, EndOutcome::no_offer, k_result_running, k_no_draw_offer, 0, 0, 0, 0, 0, 0},
        {"red withdraws her offer",
         [](GameRecord& g, PlayerRecord&, PlayerRecord&) {
             // Gives no result of its own, so done is returned to fit the table and the checks
             // rest on the stored draw state.
             withdraw_draw(visit_store(), g);
             return EndOutcome::done;
         },
         k_red_offers_draw, EndOutcome::done, k_result_running, k_no_draw_offer, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FileBuilder f = file;
        GameRecord g = make_game(1);
        // The offer is put straight into the record, so an answer is tested without depending on
        // offer_draw.
        g.draw_state = c.draw_state;
        const int n = f.add(g);
        f.at<PlayerRecord>(ann).slots[0] = static_cast<std::uint16_t>(n);
        f.at<PlayerRecord>(bob).slots[0] = static_cast<std::uint16_t>(n);
        open(f);
        GameRecord game = read<GameRecord>(n);
        PlayerRecord a = read<PlayerRecord>(ann);
        PlayerRecord b = read<PlayerRecord>(bob);
        EXPECT_EQ(c.act(game, a, b), c.outcome) << c.what;
        const GameRecord after = stored<GameRecord>(n);
        EXPECT_EQ(after.result, c.result) << c.what;
        EXPECT_EQ(after.draw_state, c.draw_after) << c.what;
        const PlayerRecord ann_now = stored<PlayerRecord>(ann);
        const PlayerRecord bob_now = stored<PlayerRecord>(bob);
        // Compared as two lists, so a failure shows all six counts together: won, lost and drawn
        // for Ann, then for Bob.
        EXPECT_EQ((std::vector<int> {ann_now.games_won, ann_now.games_lost, ann_now.games_drawn, bob_now.games_won,
                                     bob_now.games_lost, bob_now.games_drawn}),
                  (std::vector<int> {c.ann_won, c.ann_lost, c.ann_drawn, c.bob_won, c.bob_lost, c.bob_drawn}))
            << c.what;
        visit_store().close();
    }
}

// The two games differ only in their result. The ended one refuses a resignation and an offer, and
// the running one refuses a stranger and an early closing.
TEST_F(GameActions, AGameThatIsOverTakesNoResignationNoOfferAndIsClosedOnlyOnceOver) {
    GameRecord g = make_game(1);
    const int running = file.add(g);
    g.result = k_result_drawn;
    const int over = file.add(g);
    file.at<PlayerRecord>(ann).slots[0] = static_cast<std::uint16_t>(running);
    file.at<PlayerRecord>(ann).slots[1] = static_cast<std::uint16_t>(over);
    open(file);
    const std::string before = data_file();
    GameRecord ended = read<GameRecord>(over);
    GameRecord going = read<GameRecord>(running);
    PlayerRecord a = read<PlayerRecord>(ann);
    // Cid is not even in the file: he is turned away because his user number is neither of the
    // game's players.
    PlayerRecord cid = make_player(3, "Cid");
    EXPECT_EQ(resign(visit_store(), ended, a), EndOutcome::not_running);
    EXPECT_EQ(offer_draw(visit_store(), ended, a), EndOutcome::not_running);
    EXPECT_EQ(resign(visit_store(), going, cid), EndOutcome::not_a_player);
    EXPECT_FALSE(close_ended_game(visit_store(), going, a));
    // One comparison is enough for all four calls, since not one of them may write.
    EXPECT_EQ(data_file(), before);
}

// A game holds the head of each chain in note_chains, and each note points to the next. The test
// goes through adding to an empty chain, adding at the end, and removing from the middle and from
// the head.
TEST_F(GameActions, NotesGoToTheEndOfTheirChainAndLeaveItAnywhere) {
    const int n = add_game();
    open(file);
    GameRecord game = read<GameRecord>(n);
    // The user number gives the side, and the last argument chooses messages (true) or reminders
    // (false). User 2 is black here and user 1 red.
    const int chain = own_chain(game, 2, true);
    EXPECT_EQ(chain, k_messages_from_black);
    EXPECT_EQ(own_chain(game, 1, false), k_reminders_of_red);
    const int first = add_note(visit_store(), game, chain, "Your move");
    const int second = add_note(visit_store(), game, chain, "Still there?");
    EXPECT_EQ(stored<GameRecord>(n).note_chains[chain], first);
    EXPECT_EQ(stored<NoteRecord>(first).next_note, second);
    const NoteRecord last = stored<NoteRecord>(second);
    EXPECT_EQ(std::string(last.text), "Still there?");
    // The note itself names its game and its chain, so it can be placed without walking the chain.
    EXPECT_EQ(last.game_record, n);
    EXPECT_EQ(last.chain_index, chain);
    EXPECT_EQ(last.next_note, 0);

    const int third = add_note(visit_store(), game, chain, "Hello?");
    // The last argument is the note before the one removed. It is given the link to the third
    // note, closing the gap.
    remove_note(visit_store(), game, second, first);
    EXPECT_EQ(stored<NoteRecord>(first).next_note, third);
    EXPECT_EQ(stored<AnyRecord>(second).record_type, type_free);
    // 0 says that no note comes before this one, so it is the game's own entry in note_chains that
    // moves on to the third note.
    remove_note(visit_store(), game, first, 0);
    EXPECT_EQ(stored<GameRecord>(n).note_chains[chain], third);
    EXPECT_EQ(stored<AnyRecord>(first).record_type, type_free);
}

// Bob has a running game with Ann and an open challenge from Cid, so both kinds of slot have to be
// followed to the other player and cleared there.
TEST_F(GameActions, ARemovedPlayerLeavesNoSlotOfHisWithTheOthers) {
    const int n = add_game();
    const int cid = file.add(make_player(3, "Cid"));
    const int challenge = file.add(make_challenge(3, "Cid", 2, "Bob", 0));
    file.at<PlayerRecord>(cid).slots[0] = challenge_slot(challenge);
    // Slot 0 already holds the game from add_game, so the challenge goes into the next one.
    file.at<PlayerRecord>(bob).slots[1] = challenge_slot(challenge);
    open(file);
    PlayerRecord removed = read<PlayerRecord>(bob);
    remove_player(visit_store(), removed);
    EXPECT_EQ(stored<AnyRecord>(bob).record_type, type_free);
    EXPECT_EQ(stored<PlayerRecord>(ann).slots[0], 0);
    EXPECT_EQ(stored<PlayerRecord>(cid).slots[0], 0);
    EXPECT_EQ(stored<AnyRecord>(challenge).record_type, type_free);
    // The game's record is kept and marked closed, unlike the challenge and the player, whose
    // records are freed.
    EXPECT_EQ(stored<GameRecord>(n).closed, 1);
}

} // namespace
} // namespace quorvel
