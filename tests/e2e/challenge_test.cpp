// A challenge across three visits of the built program, each caller on
// COM1 through a pty: caller 1 challenges caller 2, caller 2 accepts at his
// next log-on, and caller 1's next visit reports the answer. The data file
// then holds the game both players play and no challenge.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "datafile/data_file_fixture.h"
#include "game/move_chain.h"
#include "game/rules.h"
#include "support/door_setup.h"
#include "support/pty_process.h"
#include "support/visit_run.h"
#include "tools/pdn_reader.h"

namespace quorvel {
namespace {

using namespace testing;

// One visit of a caller whose line is a pty the board set to raw bytes.
class LineVisit {
public:
    // Starts the program at once, so the line is made raw and chain.txt is written first. Each
    // visit overwrites the same chain.txt, so visits in one directory must follow one another.
    LineVisit(const TempDir& dir, int user_number, const std::string& name) {
        make_raw(line.slave());
        Caller caller;
        caller.user_number = user_number;
        caller.name = name;
        caller.security = 10;
        caller.remote = 1;
        caller.com_port = 1;
        dir.write("chain.txt", chain_text(caller));
        const std::vector<std::string> arguments = {dir.file("chain.txt")};
        const std::map<std::string, std::string> environment = {{"QUORVEL_COM1", line.slave_name()}};
        program = std::make_unique<ProgramProcess>(dir.file("quorvel"), arguments, console, environment);
    }

    // Waits for the text on the caller's line, then types the keys.
    bool answer(const std::string& wanted, const std::string& keys) {
        // The local screen is emptied as well, because a pty nobody reads fills up and would block
        // the program while the test waits on the line.
        console.drain(0);
        const bool seen = line.read_until(wanted, 10000).find(wanted) != std::string::npos;
        // Keys are typed only once the text has come; after a timeout nothing is sent, and the
        // false result stops the test at that step.
        if (seen) line.type(keys);
        return seen;
    }

    // Waits for the exit before collecting what is left on the line, so that seen() then includes
    // the last output.
    int end() {
        const int code = program->wait(15000);
        line.drain();
        return code;
    }

    std::string seen() const { return line.received(); }

private:
    Pty line {24, 80};
    Pty console;
    // Declared after both ptys and therefore destroyed before them, so they outlive the process
    // object that uses them.
    std::unique_ptr<ProgramProcess> program;
};

class ChallengeVisits : public ::testing::Test {
protected:
    // The players are added in this order so that user numbers 1 and 2 are also record numbers 1
    // and 2, which the tests use to read them back.
    void SetUp() override {
        std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
        FileBuilder file;
        file.add(make_player(1, "Alice Able"));
        file.add(make_player(2, "Bob Baker"));
        dir.write("QUORVEL.DAT", file.bytes());
        expect_file_sound(dir);
    }

    // Reads the file afresh and puts record n at index n, with the header at index 0, so record
    // numbers from the file can be used as indexes directly.
    std::vector<AnyRecord> records() const {
        const std::string file = dir.read("QUORVEL.DAT");
        std::vector<AnyRecord> all;
        for (int n = 0; static_cast<std::size_t>(n) * k_record_size < file.size(); ++n)
            all.push_back(record_at<AnyRecord>(file, n));
        return all;
    }

    TempDir dir;
};

TEST_F(ChallengeVisits, ChallengedAcceptedAndReported) {
    {
        LineVisit alice(dir, 1, "Alice Able");
        ASSERT_TRUE(alice.answer("Quit to BBS", "c"));
        ASSERT_TRUE(alice.answer("Challenge another player", "c"));
        ASSERT_TRUE(alice.answer("like to challenge?", "bob\r"));
        ASSERT_TRUE(alice.answer("Challenge (Y/N/Q)", "y"));
        // The r picks the colour; the two q's are typed ahead for the menus that follow.
        ASSERT_TRUE(alice.answer("I'll play red", "rqq"));
        ASSERT_EQ(alice.end(), 0) << alice.seen();
    }
    expect_file_sound(dir);
    const std::string file = dir.read("QUORVEL.DAT");
    const int challenge = record_at<HeaderRecord>(file, 0).list_head[type_challenge];
    ASSERT_NE(challenge, 0);
    // While the challenge is open, both players' first slot holds its record number combined with
    // the mark. Once it is accepted, the same slot must hold the plain game number.
    EXPECT_EQ(record_at<PlayerRecord>(file, 1).slots[0], k_challenge_mark | challenge);
    EXPECT_EQ(record_at<PlayerRecord>(file, 2).slots[0], k_challenge_mark | challenge);

    {
        LineVisit bob(dir, 2, "Bob Baker");
        ASSERT_TRUE(bob.answer("Accept the challenge ?", "y"));
        ASSERT_TRUE(bob.answer("Take your turn(s) now", "q")); // black moves first
        ASSERT_TRUE(bob.answer("Quit to BBS", "q"));
        ASSERT_EQ(bob.end(), 0) << bob.seen();
        Screen screen;
        const std::string seen = bob.seen();
        // Only the output before the question is fed to the screen, since later screens would
        // overwrite the challenge notice being checked.
        screen.feed(seen.substr(0, seen.find("Accept the challenge ?")));
        EXPECT_TRUE(screen.find_row("You have been challenged by")) << screen.dump();
        EXPECT_TRUE(screen.find_row("Alice Able"));
        EXPECT_TRUE(screen.find_row("Black      : Bob Baker"));
    }
    expect_file_sound(dir);
    // The answer time has to be read now: the challenger's next visit removes the challenge record
    // once it has reported the answer.
    const std::time_t answered = record_at<ChallengeRecord>(dir.read("QUORVEL.DAT"), challenge).answer_time;
    char date[16];
    // Local time in the form the notice shows, such as 03/09/27; that takes eight characters and a
    // closing zero, well within the buffer.
    std::strftime(date, sizeof date, "%m/%d/%y", std::localtime(&answered));

    {
        LineVisit alice(dir, 1, "Alice Able");
        // Empty keys make this a pure wait; the space that moves on is sent only after the date
        // has been seen too.
        ASSERT_TRUE(alice.answer("accepted your challenge on", ""));
        ASSERT_TRUE(alice.answer(date, " "));
        ASSERT_TRUE(alice.answer("Quit to BBS", "q"));
        ASSERT_EQ(alice.end(), 0) << alice.seen();
        EXPECT_NE(alice.seen().find("Bob Baker"), std::string::npos);
    }
    expect_file_sound(dir);

    const std::vector<AnyRecord> all = records();
    const HeaderRecord header = record_at<HeaderRecord>(dir.read("QUORVEL.DAT"), 0);
    const int g = header.list_head[type_game];
    ASSERT_NE(g, 0);
    // Head and tail being the same record means the list holds exactly one game.
    EXPECT_EQ(header.list_tail[type_game], g) << "one game";
    EXPECT_EQ(header.list_head[type_challenge], 0);
    // Looks at each record in the file, not just the list, so a challenge that was unlinked but
    // left behind is found as well.
    for (const AnyRecord& record : all) EXPECT_NE(record.record_type, type_challenge) << record.record_number;

    GameRecord game {};
    // The generic record is copied into the game's own layout, both being one record long; at()
    // throws if the list head points past the end of the file.
    std::memcpy(&game, &all.at(static_cast<std::size_t>(g)), k_record_size);
    EXPECT_EQ(game.record_type, type_game);
    EXPECT_EQ(game.red_number, 1) << "the challenger chose red";
    EXPECT_EQ(game.black_number, 2);
    EXPECT_EQ(game.to_move, 'B');
    checkers::Board start;
    checkers::set_start_position(start);
    EXPECT_EQ(std::memcmp(game.board, start, sizeof start), 0);

    for (int player : {1, 2}) {
        PlayerRecord record {};
        std::memcpy(&record, &all.at(static_cast<std::size_t>(player)), k_record_size);
        EXPECT_EQ(record.slots[0], g) << player;
        // The remaining slots must be empty, so accepting neither left the challenge in a second
        // slot nor entered the game twice.
        for (int i = 1; i < k_slot_count; ++i) EXPECT_EQ(record.slots[i], 0) << player << " slot " << i;
    }

    // The new game as PDN: no moves yet, in progress, Alice (red) as White.
    std::string pdn;
    ASSERT_EQ(run_sysop_command(dir, "export", pdn), 0) << pdn;
    const std::vector<ReadGame> exported = read_pdn(pdn);
    ASSERT_EQ(exported.size(), 1u) << pdn;
    EXPECT_EQ(exported[0].tags.at("White"), "Alice Able");
    EXPECT_EQ(exported[0].tags.at("Black"), "Bob Baker");
    EXPECT_EQ(exported[0].result, "*");
    EXPECT_TRUE(exported[0].moves.empty()) << pdn;
    const std::string log = dir.read("quorvel.log");
    EXPECT_TRUE(contains(log, "user 1 \"Alice Able\" challenge issued to user 2 \"Bob Baker\"\n")) << log;
    EXPECT_TRUE(contains(log, "user 2 \"Bob Baker\" challenge accepted from user 1 \"Alice Able\"\n")) << log;
    checkers::Board replayed;
    // With no moves to replay, this must give the starting position, the same board the game
    // record holds.
    game::play_from_start(exported[0].moves, replayed);
    EXPECT_EQ(std::memcmp(replayed, game.board, sizeof replayed), 0);
}

} // namespace
} // namespace quorvel
