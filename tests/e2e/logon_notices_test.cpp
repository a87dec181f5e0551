// `quorvel -M chain.txt` as the board runs it at log-on: what it prints on
// the console for the caller's challenges and games, and that it leaves
// every byte of the data file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "support/door_setup.h"
#include "support/file_check.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;

// Builds small data files record by record, runs the notice mode on them in a pty and compares
// what was printed. The tests fill caller 1's slots with challenges and games, and notices()
// writes the file and the door file, runs the program, keeps its exit code and checks that the
// data file is unchanged. Comparing the raw bytes with "" also rules out stray colour sequences
// and blank lines; where text is expected, text_of() strips the colours first. A test that locks
// the data file must set file_held before it calls notices().
class LogonNotices : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel")); }

    // Runs the notice mode for caller 1 on the file; what the console got.
    std::string notices(const FileBuilder& file, int ansi = 1) {
        // Written anew on each call, so a test can run several files one after another in the same
        // directory.
        dir.write("QUORVEL.DAT", file.bytes());
        Caller caller;
        caller.user_number = 1;
        caller.ansi = ansi;
        dir.write("chain.txt", chain_text(caller));
        Pty console;
        termios mode {};
        tcgetattr(console.slave(), &mode);
        // With output processing on, the terminal could turn "\n" into "\r\n", and the line ends
        // compared in the tests would not be the program's own.
        mode.c_oflag &= ~OPOST; // the bytes as the program wrote them
        tcsetattr(console.slave(), TCSANOW, &mode);
        ProgramProcess program(dir.file("quorvel"), {"-M", dir.file("chain.txt")}, console);
        // Reading only after the exit is enough here: the notices are a few lines and fit into the
        // terminal's buffer.
        exit_code = program.wait();
        console.drain();
        EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes()) << "the data file is never written";
        // Skipped while the test itself holds the lock; that test checks the file at its end,
        // after the lock is gone.
        if (!file_held) expect_file_sound(dir);
        return console.received();
    }

    // The printed text without attribute sequences.
    static std::string text_of(const std::string& bytes) {
        std::string text;
        // From an escape byte the index runs on to the closing 'm', and the loop's own step then
        // passes it: ESC[1mBob gives Bob. A sequence that ends in another letter would take the
        // text up to the next 'm' with it.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == 27) {
                while (i < bytes.size() && bytes[i] != 'm') ++i;
                continue;
            }
            text += bytes[i];
        }
        return text;
    }

    TempDir dir;
    int exit_code = -1;
    bool file_held = false; // by a visit, which keeps check out too
};

// The first file has no record for caller 1. The second has one with an open challenge to her,
// which would be announced if the door file did not say that she has no ANSI.
TEST_F(LogonNotices, ACallerWithoutARecordOrWithoutAnsiGetsNothing) {
    FileBuilder strangers;
    strangers.add(make_player(2, "Bob Smith"));
    EXPECT_EQ(notices(strangers), "");
    EXPECT_EQ(exit_code, 0);

    FileBuilder known;
    PlayerRecord me = make_player(1, "Ann");
    // A slot holds a record number, with the mark added for a challenge and bare for a game.
    // Records count from 1 in the order they are added, after the header, so 2 is the challenge
    // added next.
    me.slots[0] = k_challenge_mark | 2;
    known.add(me);
    known.add(make_challenge(2, "Bob Smith", 1, "Ann", 0));
    EXPECT_EQ(notices(known, 0), "");
    EXPECT_EQ(exit_code, 0);
}

// Slots 2, 5 and 7 lead to records 3, 4 and 5. The first prints Bob's challenge and the second
// ROBERT's answer; the third, Ann's own and still open, prints nothing. ROBERT has no player
// record in this file, so his name can only come from the challenge.
TEST_F(LogonNotices, ChallengesComeInSlotOrderAfterTwoBlankLines) {
    FileBuilder file;
    PlayerRecord me = make_player(1, "Ann");
    me.slots[2] = k_challenge_mark | 3; // to Ann, open
    me.slots[5] = k_challenge_mark | 4; // Ann's, accepted
    me.slots[7] = k_challenge_mark | 5; // Ann's, not answered yet
    file.add(me);
    file.add(make_player(2, "Bob Smith"));
    file.add(make_challenge(2, "Bob Smith", 1, "Ann", 0));
    file.add(make_challenge(1, "Ann", 3, "ROBERT", 'A'));
    file.add(make_challenge(1, "Ann", 4, "Carla", 0));
    EXPECT_EQ(text_of(notices(file)), "\r\n\r\nBob Smith has challenged you to a game of Quorvel\r\n"
                                      "ROBERT accepted your challenge in Quorvel\r\n");
    EXPECT_EQ(exit_code, 0);
}

TEST_F(LogonNotices, ARejectedChallengeSaysSo) {
    FileBuilder file;
    PlayerRecord me = make_player(1, "Ann");
    me.slots[0] = k_challenge_mark | 2;
    file.add(me);
    // The last argument is the answer: 0 while the challenge is open, 'A' for accepted, 'R' for
    // rejected.
    file.add(make_challenge(1, "Ann", 3, "ROBERT", 'R'));
    EXPECT_EQ(text_of(notices(file)), "\r\n\r\nROBERT rejected your challenge in Quorvel\r\n");
}

// Of the three games, black is to move in the first, where Ann is red. She is to move in the other
// two, as red in the second and as black in the third, and together they give a single line.
TEST_F(LogonNotices, TwoGamesWaitingGiveOneLineAndTheOpponentsTurnNone) {
    FileBuilder file;
    PlayerRecord me = make_player(1, "Ann");
    me.slots[0] = 2;
    me.slots[1] = 3;
    me.slots[2] = 4;
    file.add(me);
    GameRecord theirs = make_game(1); // Ann is red, black to move
    GameRecord mine = make_game(2);
    mine.to_move = 'R';
    GameRecord also_mine = make_game(3);
    also_mine.red_number = 5;
    also_mine.black_number = 1;
    file.add(theirs);
    file.add(mine);
    file.add(also_mine);
    EXPECT_EQ(text_of(notices(file)), "\r\n\r\nIt is your move in checkers\r\n");

    FileBuilder waiting;
    PlayerRecord me_again = make_player(1, "Ann");
    me_again.slots[0] = 2;
    waiting.add(me_again);
    waiting.add(make_game(1));
    EXPECT_EQ(notices(waiting), "") << "black to move, and Ann is red: not even a colour";

    FileBuilder idle;
    idle.add(make_player(1, "Ann"));
    EXPECT_EQ(notices(idle), "") << "no game, no challenge";

    // The side to move alone does not decide: with a result stored, red to move no longer counts
    // as Ann's turn.
    for (const std::int16_t result : {game::k_result_red_resigned, game::k_result_drawn}) {
        FileBuilder ended;
        PlayerRecord me_once_more = make_player(1, "Ann");
        me_once_more.slots[0] = 2;
        ended.add(me_once_more);
        GameRecord over = make_game(1, false, 1798000000);
        over.to_move = 'R';
        over.result = result;
        ended.add(over);
        EXPECT_EQ(notices(ended), "") << "Ann's side to move, but the game ended (" << result << ") before she saw it";
    }
}

TEST_F(LogonNotices, AnAcceptedChallengeTellsOfTheMoveWaitingInItsGame) {
    // Ann (1) challenged ROBERT (3), who accepted: the game is in ROBERT's
    // slot, while Ann's still holds the answered challenge.
    struct Case {
        const char* what;
        int black;
        char to_move;
        std::string printed;
    };
    const std::string accepted = "\r\n\r\nROBERT accepted your challenge in Quorvel\r\n";
    // Ann is player 1 and ROBERT 3. With black 3 and 'R' to move, Ann is red and gets both lines;
    // with black 1 and 'B' the turn is hers as well; with black 3 and 'B' it is ROBERT's, and the
    // acceptance stands alone.
    const Case cases[] = {
        {"ROBERT is black and has moved", 3, 'R', accepted + "It is your move in checkers\r\n"},
        {"Ann is black: her first move", 1, 'B', accepted + "It is your move in checkers\r\n"},
        {"ROBERT is black and has not moved yet", 3, 'B', accepted},
    };
    for (const Case& c : cases) {
        FileBuilder file;
        PlayerRecord me = make_player(1, "Ann");
        me.slots[0] = k_challenge_mark | 3;
        PlayerRecord robert = make_player(3, "ROBERT");
        robert.slots[0] = 4;
        ChallengeRecord challenge = make_challenge(1, "Ann", 3, "ROBERT", 'A', c.black == 1 ? 'a' : 'b');
        // The link from Ann's challenge to the game: record 4 is the game added last, and none of
        // her slots names it.
        challenge.game_record = 4;
        GameRecord game = make_game(1);
        game.black_number = static_cast<std::int16_t>(c.black);
        game.red_number = static_cast<std::int16_t>(c.black == 1 ? 3 : 1);
        game.to_move = c.to_move;
        file.add(me);
        file.add(robert);
        file.add(challenge);
        file.add(game);
        EXPECT_EQ(text_of(notices(file)), c.printed) << c.what;
    }
}

// Runs the program directly, since notices() would write a data file first. It also covers the
// option in lower case. The 128 bytes are one record, the header alone.
TEST_F(LogonNotices, AMissingDataFileIsCreatedAndNothingPrinted) {
    Caller caller;
    dir.write("chain.txt", chain_text(caller));
    Pty console;
    ProgramProcess program(dir.file("quorvel"), {"-m", dir.file("chain.txt")}, console);
    EXPECT_EQ(program.wait(), 0);
    console.drain();
    EXPECT_EQ(console.received(), "");
    EXPECT_EQ(dir.read("QUORVEL.DAT").size(), 128u);
}

TEST_F(LogonNotices, AVisitOnAnotherNodeHidesNothingButHalfAnActionDoes) {
    FileBuilder file;
    PlayerRecord me = make_player(1, "Ann");
    me.slots[0] = 2;
    file.add(me);
    GameRecord mine = make_game(1);
    mine.to_move = 'R';
    file.add(mine);
    const std::string bytes = file.bytes();
    struct Case {
        const char* what;
        bool visit_holds;
        std::string journal; // "" for none
        std::string printed;
    };
    // The journal holds record 1, bytes 128 to 255, exactly as it stands in the file, and a file
    // length of 384, which is the header and two records. Putting it back would change nothing, so
    // the silence comes from the journal being there.
    const std::vector<Case> cases = {
        {"a visit between two actions", true, "", "\r\n\r\nIt is your move in checkers\r\n"},
        {"half an action left by a killed copy", false, hot_journal(bytes, {{1, bytes.substr(128, 128)}}, 384), ""},
    };
    for (const Case& c : cases) {
        if (!c.journal.empty()) dir.write("quorvel.jnl", c.journal);
        int held = open(dir.file("QUORVEL.DAT").c_str(), O_RDWR | O_CREAT, 0666);
        if (c.visit_holds) {
            // The lock belongs to this open descriptor, so the program, which opens the file for
            // itself, meets it as it would another node's.
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        file_held = c.visit_holds;
        EXPECT_EQ(text_of(notices(file)), c.printed) << c.what;
        EXPECT_EQ(exit_code, 0) << c.what;
        // Closing the descriptor gives up the lock before the next case and before the check at
        // the end.
        close(held);
        std::filesystem::remove(dir.file("quorvel.jnl"));
    }
    expect_file_sound(dir);
}

// A door file that cannot be read has an exit code of its own, apart from the 0 of a run with
// nothing to tell.
TEST_F(LogonNotices, AnUnreadableDoorFileEndsWith255) {
    Pty console;
    ProgramProcess program(dir.file("quorvel"), {"-M", dir.file("absent.txt")}, console);
    EXPECT_EQ(program.wait(), 255);
}

} // namespace
} // namespace quorvel
