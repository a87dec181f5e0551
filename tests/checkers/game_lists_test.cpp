// The way into the games: the game table with its pages, finding a game by
// its number, examining as an onlooker or a player, selecting one of the
// caller's games, the game menu by turn and by move count, and the offer
// at log-on of the games waiting for the caller.
#include <gtest/gtest.h>

#include <cstdio>

#include "checkers/board_display.h"
#include "checkers/game_end.h"
#include "checkers/game_fixture.h"
#include "checkers/game_lists.h"
#include "checkers/view.h"
#include "game/game_record.h"
#include "terminal/menu.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace checkers;
using namespace game;
using testing::k_black_player;
using testing::k_onlooker;
using testing::k_red_player;
using testing::Screen;
using testing::square;

// Stored games are set up here, then the listing, examining, selecting and log-on steps are run
// with typed keys and judged by the screen and the bytes sent. Games are known to the user by
// their position in the whole game list, counted from 1 in the order the tests add them, not by
// record number. A test either types enough keys for the step to return, or lets the line hang up
// at the next wait to look at the screen there. Storing a game between Rita and Bert also makes it
// the current one, which the game menu relies on.
const std::vector<std::string> k_two_moves = {"B6-A5", "C3-D4"};

// A row of the game table as the caller sees it, from column 1.
std::string table_row(int number, const char* next, const char* last, const char* turn) {
    // The row is 78 columns wide: bar, number in 2 to 6, next player up to 36, " vs. ", last
    // player from 42 to 71, turn in 72 to 76, a blank and the bar. `turn` must come already padded
    // to five characters. The bars take several bytes each, hence a buffer well above 78.
    char row[128];
    std::snprintf(row, sizeof row, "│%5d%30s vs. %-30s%s │", number, next, last, turn);
    return row;
}

class GameLists : public testing::GamePlay {
protected:
    // A game of two other players, black to move.
    int add_others_game() {
        // Users 20 and 21 have no player records, so their names come out blank. The game is in
        // nobody's slots and does not become the current game, unlike one from add_game().
        GameRecord game {};
        game.record_type = type_game;
        game.red_number = 20;
        game.black_number = 21;
        game.to_move = 'B';
        set_start_position(game.board);
        set_filler(game, type_game);
        return datafile::new_game_record(visit_store(), game);
    }
    void change(int n, const std::function<void(GameRecord&)>& edit) {
        GameRecord game = stored<GameRecord>(n);
        edit(game);
        visit_store().write(n, game);
        // The current game is a copy in memory. Without this a step would go on with the old
        // values, or write them back over the edit.
        if (visit.current_game.record_number == n) visit.current_game = game;
    }
    // The screen at the first wait after the keys of a games-menu action.
    Screen action_until_wait(const std::string& keys, void (*action)()) {
        // Only this action's output is kept, so the screen returned holds nothing from earlier
        // steps. The hang-up ends the visit, which makes this the last action of a test.
        fake.line_output.clear();
        return run_until_wait(keys, action);
    }
    // The game menu's line as select_game first shows it.
    std::string game_menu_line() {
        fake.line_output.clear();
        // The menu depends on the turn, the move count and the result, so the game is read again
        // as the file holds it.
        visit_store().read(visit.current_game.record_number, visit.current_game);
        load_view(visit.view, visit.current_game.board);
        // With true, select_game() asks for no number and goes straight to the current game.
        run("q", [] { select_game(true); });
        const std::string line = seen_until("(Q)uit ").row(23);
        // The menu is centred on its row; cutting the leading blanks lets the tests compare the
        // words alone.
        return line.substr(line.find_first_not_of(' '));
    }
};

TEST_F(GameLists, TheTableShowsWhoIsNextAndTheMovesOrDone) {
    add_played_game(k_two_moves); // black to move
    const int done = add_game("C3r F6b", 'R');
    // A result alone makes the game show as done. It is not closed, so it keeps its place in the
    // table.
    change(done, [](GameRecord& game) { game.result = k_result_red_won; });
    add_others_game();
    Screen seen = action_until_wait("", [] { list_games(GameScope::all); });
    EXPECT_EQ(seen.row(5), "│ Game                     Next turn     Last turn                      Turn │")
        << seen.dump();
    EXPECT_EQ(seen.row(7), table_row(1, "Bert Black", "Rita Red", "    2"));
    EXPECT_EQ(seen.row(8), table_row(2, "Rita Red", "Bert Black", " Done"));
    EXPECT_EQ(seen.row(9), table_row(3, "", "", "    0")) << "players without a record have no name";
    EXPECT_EQ(seen.text(4, 1, 1), "┌");
    EXPECT_EQ(seen.text(6, 78, 1), "┤");
    EXPECT_EQ(seen.text(10, 1, 1), "└");
    EXPECT_NE(seen.row(10).find(" Spacebar to continue "), std::string::npos);
    // Q is offered only where more games follow, not at the end of the table.
    EXPECT_EQ(seen.row(10).find("Q to quit"), std::string::npos);
}

TEST_F(GameLists, OwnGamesOnlyAndNoGameThatIsNoLongerKept) {
    add_others_game();
    add_game("C3r F6b", 'R');
    const int expired = add_game("C3r F6b", 'R');
    // Closed and with an end time far in the past, the game counts as no longer kept, although it
    // is still in Rita's slots.
    change(expired, [](GameRecord& game) {
        game.closed = 1;
        game.ended_time = 1000;
    });
    Screen seen = action_until_wait("", [] { list_games(GameScope::own); });
    // The number is 2, though it is the first row: own games keep their position in the whole
    // list, so the number typed later finds the same game.
    EXPECT_EQ(seen.row(7), table_row(2, "Rita Red", "Bert Black", "    0")) << seen.dump();
    EXPECT_NE(seen.row(8).find("Spacebar to continue"), std::string::npos);
}

TEST_F(GameLists, FifteenGamesPauseAfterFourteenAndQEndsTheListing) {
    for (int i = 0; i < 15; ++i) add_others_game();
    Screen first_page = action_until_wait("", [] { list_games(GameScope::all); });
    // Fourteen games fill rows 7 to 20, and the bottom line with the prompt falls on row 21.
    EXPECT_NE(first_page.row(20).find("   14"), std::string::npos) << first_page.dump();
    EXPECT_NE(first_page.row(21).find("Spacebar to continue   Q to quit"), std::string::npos);
    EXPECT_EQ(first_page.text(21, 1, 1), "└");
}

TEST_F(GameLists, TheSecondPageStartsOnAClearedScreen) {
    for (int i = 0; i < 15; ++i) add_others_game();
    Screen second = action_until_wait(" ", [] { list_games(GameScope::all); });
    // The numbering runs on across pages while the rows start again at 7.
    EXPECT_EQ(second.row(7), table_row(15, "", "", "    0")) << second.dump();
    EXPECT_NE(second.row(5).find("Next turn"), std::string::npos);
    EXPECT_NE(second.row(8).find("Spacebar to continue"), std::string::npos);
}

TEST_F(GameLists, EveryRowNamesItsOwnPlayersOnEveryPage) {
    // Fifteen games, each between two players of its own, red to move in
    // every third one.
    std::vector<std::pair<std::string, std::string>> expected; // next, last
    for (int i = 0; i < 15; ++i) {
        // The numbers run from 100 and 101 up to 128 and 129, so no two games share a player and
        // none meets the users of the fixture. A name carried over from another row would show.
        const int red = 100 + 2 * i, black = red + 1;
        const std::string red_name = "Red " + std::to_string(i), black_name = "Black " + std::to_string(i);
        add_player(red, red_name);
        add_player(black, black_name);
        const int n = add_others_game();
        const char to_move = i % 3 == 0 ? 'R' : 'B';
        change(n, [&](GameRecord& game) {
            game.red_number = static_cast<std::int16_t>(red);
            game.black_number = static_cast<std::int16_t>(black);
            game.to_move = to_move;
        });
        // The pair has the player to move first, as the table does: game 0 gives Red 0 before
        // Black 0, game 1 gives Black 1 before Red 1.
        expected.push_back(to_move == 'R' ? std::pair(red_name, black_name) : std::pair(black_name, red_name));
    }
    Screen second = action_until_wait(" ", [] { list_games(GameScope::all); });
    // The output is still there after the hang-up. Cut at the first "Q to quit", it gives the
    // first page as it stood at the pause.
    Screen first = seen_until("Q to quit");
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(first.row(7 + i), table_row(i + 1, expected[i].first.c_str(), expected[i].second.c_str(), "    0"))
            << first.dump();
    EXPECT_EQ(second.row(7), table_row(15, expected[14].first.c_str(), expected[14].second.c_str(), "    0"))
        << second.dump();
}

TEST_F(GameLists, QAtThePauseEndsWithoutTheClosingPrompt) {
    for (int i = 0; i < 15; ++i) add_others_game();
    run("q", [] { list_games(GameScope::all); });
    EXPECT_EQ(exit_code, -1);
    EXPECT_EQ(fake.line_output.find("   15"), std::string::npos);
    // The closing prompt differs from the one at the pause in what follows "continue": blanks and
    // backspaces instead of the offer of Q.
    EXPECT_EQ(fake.line_output.find(" Spacebar to continue   \b\b"), std::string::npos);
}

TEST_F(GameLists, TheMessagesWhenThereIsNothingToList) {
    struct Case {
        const char* what;
        GameScope scope;
        bool others_game;
        const char* message;
    };
    // The order matters: games added in a round stay for the next, so the case of an empty list
    // has to come first.
    const Case cases[] = {
        {"an empty game list", GameScope::all, false, "There are no active games"},
        {"no game in the caller's slots", GameScope::own, true, "You aren't playing in any games!"},
        {"every game expired", GameScope::all, true, "There are no active games"},
    };
    for (const Case& c : cases) {
        if (c.others_game) {
            const int n = add_others_game();
            change(n, [](GameRecord& game) { game.closed = 1; });
        }
        fake.line_output.clear();
        run(" ", [&] { list_games(c.scope); });
        Screen seen = seen_until("Spacebar to continue");
        // The message stands on row 7, where the first game would be.
        EXPECT_EQ(seen.find_row(c.message), 7) << c.what << "\n" << seen.dump();
        EXPECT_EQ(fake.line_output.find("Next turn"), std::string::npos) << c.what;
    }
}

TEST_F(GameLists, FindGameCountsPositionsAlongTheGameList) {
    const int a = add_others_game();
    const int b = add_game("C3r F6b", 'R');
    struct Case {
        int number;
        bool found;
        int record;
    };
    // Numbers count from 1, so with two games 0, -1 and 3 find nothing.
    for (const Case c :
         {Case {1, true, a}, Case {2, true, b}, Case {3, false, 0}, Case {0, false, 0}, Case {-1, false, 0}}) {
        EXPECT_EQ(find_game(c.number), c.found) << c.number;
        if (c.found) {
            // A successful search also loads the game as the current one; this is what the callers
            // go on to show.
            EXPECT_EQ(visit.current_game.record_number, c.record) << c.number;
        }
    }
}

TEST_F(GameLists, AnOnlookerExaminesAnyGameFromRedsSide) {
    add_game("C3r F6b", 'R');
    // The switch comes after the game is stored, because storing looks up the present caller's
    // record again and the onlooker has none.
    view_as(k_onlooker);
    Screen seen = action_until_wait("1\r", [] { examine_game(); });
    EXPECT_NE(fake.line_output.find("Which game would you"), std::string::npos);
    EXPECT_NE(fake.line_output.find("like to examine?"), std::string::npos);
    EXPECT_NE(fake.line_output.find("('?' for a list of games)"), std::string::npos);
    EXPECT_EQ(seen.text(cell_row(square("C3")), cell_column(square("C3")), 5), "  x  ") << seen.dump();
    EXPECT_NE(seen.row(2).find("Bert Black"), std::string::npos);
    EXPECT_NE(seen.row(22).find("Rita Red"), std::string::npos);
    EXPECT_NE(seen.row(23).find("(R)eplay  (Q)uit"), std::string::npos);
}

TEST_F(GameLists, ThePlayersExamineTheirGameFromTheirOwnSide) {
    struct Case {
        int viewer;
        // Red's man on C3 is on F6 for Bert, with file and rank both counted from the other end.
        // Bert's own man is then on C3, so the letter shown tells the two views apart.
        const char* red_man_at;
        const char* bottom;
    };
    for (const Case c : {Case {k_red_player, "C3", "Rita Red"}, Case {k_black_player, "F6", "Bert Black"}}) {
        // The second round adds a second game with the same position; the 1 typed below still
        // picks the first, which serves as well.
        add_game("C3r F6b", 'R');
        become(c.viewer);
        fake.line_output.clear();
        run("1\rq", [] { examine_game(); });
        Screen seen = seen_until("(R)eplay  (Q)uit");
        EXPECT_EQ(seen.text(cell_row(square(c.red_man_at)), cell_column(square(c.red_man_at)), 5), "  x  ")
            << c.viewer << "\n"
            << seen.dump();
        EXPECT_NE(seen.row(22).find(c.bottom), std::string::npos) << c.viewer;
    }
}

TEST_F(GameLists, AFinishedGameIsExaminedWithItsResultThenReplayedOrLeft) {
    const int n = add_played_game(k_two_moves);
    change(n, [](GameRecord& game) { game.result = k_result_black_resigned; });
    view_as(k_onlooker);
    // The first 1 with Enter picks the game, the blank passes the result line and r starts the
    // replay; the q at the end leaves the game.
    run("1\r r1\r q", [] { examine_game(); });
    EXPECT_EQ(exit_code, -1);
    Screen at_result = seen_until("Spacebar to continue ");
    EXPECT_NE(at_result.find_row("Bert Black RESIGNED!"), 0) << at_result.dump();
    EXPECT_NE(fake.line_output.find("2 moves have been made"), std::string::npos) << "R replays";
    EXPECT_EQ(seen().row(5), "") << "Q clears the screen";
}

TEST_F(GameLists, AGameNumberThatFindsNothingIsNotCurrentlyActive) {
    add_game("C3r F6b", 'R');
    const int expired = add_others_game();
    change(expired, [](GameRecord& game) { game.closed = 1; });
    // 3 lies beyond the list and 2 is closed. 99999 does not fit in 16 bits, and the message must
    // still repeat it as it was typed.
    for (const char* typed : {"3", "2", "99999"}) {
        fake.line_output.clear();
        run(std::string(typed) + "\r ", [] { examine_game(); });
        EXPECT_NE(
            seen_until("Spacebar to continue").find_row(std::string("Game ") + typed + " is not currently active!"), 0)
            << typed;
        EXPECT_EQ(exit_code, -1);
    }
}

TEST_F(GameLists, AQuestionMarkListsTheGamesAndAsksAgainAndNothingReturns) {
    add_game("C3r F6b", 'R');
    // The question mark opens the table, the blank passes its closing prompt, and Enter alone
    // answers the question when it is asked again.
    run("? \r", [] { examine_game(); });
    EXPECT_EQ(exit_code, -1);
    const std::string& sent = fake.line_output;
    const std::size_t table = sent.find("Next turn");
    ASSERT_NE(table, std::string::npos);
    // The search starts at the table, since the same question was already sent once before it.
    EXPECT_NE(sent.find("Which game would you", table), std::string::npos) << "asked again after the list";
    EXPECT_EQ(sent.find("(R)eplay"), std::string::npos);

    fake.line_output.clear();
    run("?q\r", [] { select_game(false); });
    EXPECT_NE(fake.line_output.find("('?' for a list of your games)"), std::string::npos);
    EXPECT_NE(fake.line_output.find("Next turn"), std::string::npos) << "Q at the table's prompt ends the listing";
    EXPECT_EQ(exit_code, -1);
}

TEST_F(GameLists, SelectingAGameTheCallerDoesNotPlayOrThatIsOver) {
    add_others_game();
    const int over = add_game("C3r F6b", 'R');
    change(over, [](GameRecord& game) { game.result = k_result_red_won; });
    const int expired = add_game("C3r F6b", 'R');
    change(expired, [](GameRecord& game) {
        game.closed = 1;
        game.ended_time = 1000;
    });
    struct Case {
        const char* typed;
        const char* message;
    };
    // Game 4 does not exist, and game 3 is Rita's but no longer kept; both get the same answer as
    // a game of other players. Game 2 has a result but is not closed, so it is still recognised as
    // hers.
    const Case cases[] = {
        {"1", "You are not playing in game 1"},
        {"4", "You are not playing in game 4"},
        {"3", "You are not playing in game 3"},
        {"2", "Game 2 is already complete"},
    };
    for (const Case& c : cases) {
        fake.line_output.clear();
        run(std::string(c.typed) + "\r ", [] { select_game(false); });
        EXPECT_NE(seen_until("Spacebar to continue").find_row(c.message), 0) << c.typed << "\n" << seen().dump();
        EXPECT_NE(fake.line_output.find("like to select?"), std::string::npos);
        // None of the four may get as far as the game menu.
        EXPECT_EQ(fake.line_output.find("(N)otes"), std::string::npos) << c.typed;
    }
}

TEST_F(GameLists, SelectingShowsTheLastMoveAndTheGameMenu) {
    // A first game with another position, so that typing 2 really has to choose.
    add_game("A1r", 'B');
    add_played_game(k_two_moves);
    become(k_black_player);
    run("2\rq", [] { select_game(false); });
    EXPECT_EQ(exit_code, -1);
    Screen at_menu = seen_until("(Q)uit ");
    EXPECT_NE(at_menu.row(22).find("Bert Black"), std::string::npos) << at_menu.dump();
    // Red's C3-D4 seen from black's side: F6 to E5.
    EXPECT_EQ(at_menu.text(cell_row(square("E5")), cell_column(square("E5")), 5), "  x  ");
    // The menu is centred with the blank after (Q)uit counted: 55 columns give (80 - 55) / 2 - 1 =
    // 11 blanks before it.
    EXPECT_EQ(at_menu.row(23), std::string(11, ' ') + "(N)otes  (M)ove  (R)eplay  (S)urrender  (D)raw  (Q)uit");
    EXPECT_EQ(seen().row(22), "") << "Q clears the screen";
}

TEST_F(GameLists, TheGameMenuOffersMoveOnTheCallersTurnAndTheRestAfterTwoMoves) {
    struct Case {
        char to_move;
        int moves;
        std::int16_t result;
        const char* line;
    };
    // The turn decides about (M)ove, and two moves are needed for the replay, the surrender and
    // the draw: the case with one move still lacks all three.
    const Case cases[] = {
        {'R', 0, 0, "(N)otes  (M)ove  (Q)uit"},
        {'B', 0, 0, "(N)otes  (Q)uit"},
        {'R', 1, 0, "(N)otes  (M)ove  (Q)uit"},
        {'R', 2, 0, "(N)otes  (M)ove  (R)eplay  (S)urrender  (D)raw  (Q)uit"},
        {'B', 2, 0, "(N)otes  (R)eplay  (S)urrender  (D)raw  (Q)uit"},
    };
    for (const Case& c : cases) {
        // The moves are stored without being played, so the same entry may be repeated although it
        // fits no piece; here it is their number that counts.
        std::vector<MoveEntry> history(static_cast<std::size_t>(c.moves), testing::move_entry("A1-B2"));
        add_game("C3r F6b", c.to_move, history);
        EXPECT_EQ(game_menu_line(), c.line) << c.to_move << " " << c.moves;
    }
}

TEST_F(GameLists, TheLineIsRebuiltAfterEachAction) {
    // Three moves leave red to move, so the menu starts with (M)ove and (S)urrender, and both must
    // have gone afterwards.
    const int n = add_played_game({"B6-A5", "C3-D4", "A5-B4"});
    run("nqsyq", [] { select_game(true); }); // notes and out again, surrender, yes, quit
    EXPECT_EQ(exit_code, -1);
    EXPECT_EQ(stored<GameRecord>(n).result, k_result_red_resigned);
    const std::string& sent = fake.line_output;
    const std::size_t resigned = sent.find("Do you want to resign");
    ASSERT_NE(resigned, std::string::npos);
    // Searched from the resign question on, as the fuller menus before it were sent as well.
    EXPECT_NE(sent.find("(N)otes  (Q)uit ", resigned), std::string::npos)
        << "only notes and quit once the game is over";
    EXPECT_EQ(sent.find("(M)ove", resigned), std::string::npos);

    fake.line_output.clear();
    add_game("C3r F6b", 'R');
    // The keys are m for the move, its two squares, y to confirm it and q to leave the menu.
    run("mc3d4yq", [] { select_game(true); });
    const std::size_t moved = fake.line_output.find("Is this move OK?");
    ASSERT_NE(moved, std::string::npos);
    EXPECT_NE(fake.line_output.find("(N)otes  (Q)uit ", moved), std::string::npos) << "(M)ove goes once moved";
}

TEST_F(GameLists, AtLogOnTheTakeTurnMenuComesBeforeTheFirstWaitingGame) {
    add_game("C3r F6b", 'B'); // Bert's turn: not waiting for Rita
    add_game("C3r F6b", 'R');
    // The line hangs up at the first wait, so if a game were entered before the menu came, its
    // screen would be seen instead.
    Screen offered = action_until_wait("", [] { take_turns_now(); });
    EXPECT_NE(offered.find_row("T  Take your turn(s) now"), 0) << offered.dump();
    EXPECT_NE(offered.find_row("Q  Quit to main menu"), 0);
}

TEST_F(GameLists, TEntersEveryWaitingGameAndQSkipsThemAll) {
    add_game("C3r F6b", 'R');
    add_game("C3r F6b", 'B');
    const int second = add_game("D2r F6b", 'R');
    // One t for the log-on menu, then one q for each waiting game; Bert's game between them must
    // use up no key.
    run("tqq", [] { take_turns_now(); });
    EXPECT_EQ(exit_code, -1);
    const std::string& sent = fake.line_output;
    std::size_t menus = 0;
    // Both waiting games have no moves yet and are Rita's turn, so they show exactly this menu.
    // Going on from at + 1 counts each time it was sent.
    for (std::size_t at = sent.find("(N)otes  (M)ove  (Q)uit "); at != std::string::npos;
         at = sent.find("(N)otes  (M)ove  (Q)uit ", at + 1))
        ++menus;
    EXPECT_EQ(menus, 2u) << "both waiting games, one after the other";
    // The inner search finds the end of the first game menu; past that point the log-on menu must
    // not come again.
    EXPECT_EQ(sent.find("Take your turn(s) now", sent.find("(Q)uit ")), std::string::npos) << "asked once only";
    EXPECT_EQ(visit.current_game.record_number, second);

    fake.line_output.clear();
    run("q", [] { take_turns_now(); });
    EXPECT_EQ(fake.line_output.find("(N)otes"), std::string::npos) << "Q skips every game";
}

TEST_F(GameLists, AGameWithADrawOfferPendingIsEnteredOnTheOpponentsTurn) {
    const int n = add_game("C3r F6b", 'B');
    // It is Bert's turn, so only the pending offer makes the game count as waiting for Rita, even
    // though the offer is her own.
    change(n, [](GameRecord& game) { game.draw_state = k_red_offers_draw; });
    run("tq", [] { take_turns_now(); });
    EXPECT_EQ(exit_code, -1);
    Screen at_menu = seen_until("(Q)uit ");
    // Neither the turn nor the move count allows more than notes and quit: the offer opens the
    // game but adds nothing to its menu.
    EXPECT_EQ(at_menu.row(23).substr(at_menu.row(23).find('(')), "(N)otes  (Q)uit") << at_menu.dump();

    fake.line_output.clear();
    // The same game without the offer is the counterpart: it is no longer waiting, so the step
    // returns without needing a key.
    change(n, [](GameRecord& game) { game.draw_state = k_no_draw_offer; });
    run("", [] { take_turns_now(); });
    EXPECT_EQ(fake.line_output.find("Take your turn(s) now"), std::string::npos) << "nothing waits for Rita";
}

} // namespace
} // namespace quorvel
