// check and repair on the sample file and its damage: check names each
// fault and writes nothing; repair keeps a backup, mends what check found
// so that check passes and a visit plays, says what changed, and leaves a
// file it cannot mend as it was. With a hot journal left by a killed visit,
// the commands that look see the file rolled back, and repair rolls it back
// before it mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "datafile/journal.h"
#include "game/game_record.h"
#include "game/notation.h"
#include "session/visit.h"
#include "support/fake_platform.h"
#include "support/file_check.h"
#include "tools/commands.h"
#include "tools/sample_file.h"

namespace quorvel {
namespace {

using namespace testing;

class SysopCommand : public ::testing::Test {
protected:
    void SetUp() override {
        reset_visit();
        platform::install(&fake);
    }
    void TearDown() override { platform::install(nullptr); }

    // The command's words, its directory the test's; the exit code.
    int run(std::vector<std::string> words) {
        // The directory goes behind the test's own words, so a list that ends in an option still
        // waiting for its value would have "--dir" read as that value.
        words.push_back("--dir");
        words.push_back(dir.path());
        output = {};
        // Commands and visits run in this one process and share the visit's global state, so each
        // command starts from a fresh one.
        reset_visit();
        return tools::run_tool(words, dir.file("quorvel"), output);
    }

    FakePlatform fake;
    TempDir dir;
    tools::ToolOutput output;
};

TEST_F(SysopCommand, CheckFindsTheSampleSound) {
    dir.write("QUORVEL.DAT", SampleFile().file.bytes());
    EXPECT_EQ(run({"check"}), 0) << output.out;
    // The count includes the header: the sample's records are numbered 0 to 7.
    EXPECT_EQ(output.out, dir.file("QUORVEL.DAT") + ": sound, 8 records\n");
}

// Runs through every mendable damage. check answers 1 for a damaged file, while dump and export
// still answer 0, because they show what is there. After them the data file must be the same to
// the byte, and no quorvel.er1 may have appeared.
TEST_F(SysopCommand, CheckNamesEachFaultAndNoCommandButRepairWritesAnything) {
    for (const Damage& damage : mendable_damage()) {
        const std::string bytes = damaged_bytes(damage);
        dir.write("QUORVEL.DAT", bytes);
        EXPECT_EQ(run({"check"}), 1) << damage.name;
        EXPECT_TRUE(contains(output.out, damage.fault)) << damage.name << ":\n" << output.out;
        EXPECT_TRUE(contains(output.out, "damaged")) << damage.name;
        EXPECT_EQ(dir.read("QUORVEL.DAT"), bytes) << damage.name;
        EXPECT_FALSE(dir.exists("quorvel.er1")) << damage.name;

        // dump and export show what is there, and write nothing either.
        EXPECT_EQ(run({"dump"}), 0) << damage.name;
        EXPECT_EQ(run({"dump", "--json"}), 0) << damage.name;
        // Even a damaged file has to give JSON that a parser accepts, whatever odd values its
        // records hold.
        EXPECT_NO_THROW(nlohmann::json::parse(output.out)) << damage.name;
        EXPECT_EQ(run({"export"}), 0) << damage.name;
        EXPECT_TRUE(contains(output.out, "[GameType \"21\"]")) << damage.name;
        EXPECT_EQ(dir.read("QUORVEL.DAT"), bytes) << damage.name;
        EXPECT_FALSE(dir.exists("quorvel.er1")) << damage.name;
    }
}

// A passing check alone would not show that the file can be used, so a visit is played on the
// mended file and check is run again on what the visit left. The backup must equal the damaged
// bytes, not the mended ones.
TEST_F(SysopCommand, RepairMendsEachDamageSoThatCheckPassesAndAVisitPlays) {
    for (const Damage& damage : mendable_damage()) {
        const std::string bytes = damaged_bytes(damage);
        dir.write("QUORVEL.DAT", bytes);
        EXPECT_EQ(run({"repair"}), 0) << damage.name << ":\n" << output.out << output.err;
        EXPECT_TRUE(contains(output.out, "a player notices: ")) << damage.name << ":\n" << output.out;
        EXPECT_TRUE(contains(output.out, "repaired")) << damage.name;
        EXPECT_EQ(dir.read("QUORVEL.BAK"), bytes) << damage.name;
        EXPECT_EQ(run({"check"}), 0) << damage.name << ":\n" << output.out;

        FakePlatform visitor;
        visitor.type_locally("qq"); // a turn to take first, where the mend left it red's move
        Caller rita;
        rita.user_number = 1;
        rita.name = "Rita Red";
        EXPECT_EQ(run_visit(visitor, dir, rita), 0) << damage.name << "\n" << visitor.console_output;
        // The visit ran on `visitor`, which ends with this turn of the loop; the commands that
        // follow need the fixture's fake again.
        platform::install(&fake);
        EXPECT_EQ(run({"check"}), 0) << damage.name << " after a visit:\n" << output.out;
        EXPECT_FALSE(dir.exists("quorvel.er1")) << damage.name;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_FALSE(starts_with(entry.path().filename(), ".quorvel")) << damage.name << " left " << entry.path();
        // With a backup still in place the next repair would move it to a dated name, and such
        // files would pile up from turn to turn.
        std::remove(dir.file("QUORVEL.BAK").c_str());
    }
}

// Each row names a damage, what repair says it did and what it tells the players. The sample game
// has 16 moves in two move records of 8, so a chain that breaks after the first keeps moves 1 to
// 8. Black moves first, hence it is black's turn after any even number of moves.
TEST_F(SysopCommand, RepairTellsWhatEachMendMeansToThePlayers) {
    const struct {
        const char* damage;
        const char* done;
        const char* noticed;
    } cases[] = {
        {"a move chain that breaks", "its move history broke (its chain of move records leads to record 1",
         "the game goes back to the position after move 8: moves 9 to 16 are lost, and it is black's turn"},
        {"a move count too high", "kept its first 16 of 17 moves", "(R)eplay shows 16 moves"},
        {"a move count too low", "it counted 15 moves, but its history holds the 16", "the game shows 16 moves"},
        {"a move too many in the history", "held moves past its count; cut it to its 15 moves", "nothing"},
        {"a board its moves do not reach", "its board did not match its 16 moves",
         "the board shows the position the moves lead to, black to move"},
        {"a slot naming a game of others", "player 3, Carl: cleared slot 1, which named game record 5",
         "the player has one game or challenge fewer"},
        {"a challenge in no slot", "released challenge record 7, from player 1 to player 2", "neither player could see it"},
    };
    for (const auto& c : cases) {
        for (const Damage& damage : mendable_damage()) {
            // The name must match one from mendable_damage() to the letter, since a row runs only
            // when its damage is found there.
            if (std::string(damage.name) != c.damage) continue;
            dir.write("QUORVEL.DAT", damaged_bytes(damage));
            std::remove(dir.file("QUORVEL.BAK").c_str());
            EXPECT_EQ(run({"repair"}), 0) << c.damage;
            EXPECT_TRUE(contains(output.out, c.done)) << c.damage << ":\n" << output.out;
            EXPECT_TRUE(contains(output.out, c.noticed)) << c.damage << ":\n" << output.out;
        }
    }
}

// The break lies either before the first move record, which keeps no moves, or after it, which
// keeps 8. A running game goes back to the last position kept; a finished one keeps its result and
// loses only the end of its replay. In the second row the record says red is to move, yet the
// message must say black: the turn follows from the moves kept.
TEST_F(SysopCommand, RepairOfAHistoryThatBreaksTellsWhatARunningOrAFinishedGameLoses) {
    struct Case {
        const char* what;
        bool chain_from_the_start; // else after the first move record
        std::int16_t result;
        char to_move;
        const char* noticed;
    };
    const Case cases[] = {
        {"running, 8 kept", false, game::k_result_running, 'B',
         "a player notices: the game goes back to the position after move 8: moves 9 to 16 are lost, and it is "
         "black's turn"},
        {"running, none kept", true, game::k_result_running, 'R',
         "a player notices: the game goes back to the start position: moves 1 to 16 are lost, and it is black's turn"},
        {"finished, 8 kept", false, game::k_result_red_won, 'B',
         "a player notices: the game keeps its result, but its replay and its PDN end at the position after move 8: "
         "moves 9 to 16 are lost\n"},
        {"finished, none kept", true, game::k_result_black_resigned, 'R',
         "a player notices: the game keeps its result, but its replay and its PDN end at the start position: moves 1 "
         "to 16 are lost\n"},
    };
    for (const Case& c : cases) {
        SampleFile sample;
        GameRecord& game = sample.file.at<GameRecord>(sample.game);
        game.result = c.result;
        // The closed flag and the end time are kept in step with the result, so that a finished
        // game differs from a running one as a real one would.
        game.closed = c.result != game::k_result_running;
        game.ended_time = game.closed ? 1766100000 : 0;
        game.to_move = c.to_move;
        // Both breaks point the chain at Rita's player record, which exists but is no move record.
        // The link is thus within the file and wrong only in its type.
        if (c.chain_from_the_start) game.first_move_record = static_cast<std::int16_t>(sample.rita);
        else sample.file.at<MoveRecord>(sample.first_moves).next_move_record = static_cast<std::int16_t>(sample.rita);
        dir.write("QUORVEL.DAT", sample.file.bytes());
        std::remove(dir.file("QUORVEL.BAK").c_str());
        EXPECT_EQ(run({"repair"}), 0) << c.what << ":\n" << output.out;
        EXPECT_TRUE(contains(output.out, c.noticed)) << c.what << ":\n" << output.out;
    }
}

// Game numbers follow the order of the game list. The test first links a sound list, record 8 then
// record 5, with matching numbers, and damages one backward link last. The mended list has record
// 5 first, so both games change number, and the sysop must be told so for each.
TEST_F(SysopCommand, AGameWhoseRecordMovesUpTheListIsToldUnderItsNewNumber) {
    SampleFile sample;
    GameRecord second = make_game(2);
    checkers::set_start_position(second.board);
    const int n = sample.file.add(second);
    // The list runs 8, 5: the game in record 8 is game 1.
    HeaderRecord& h = sample.file.header;
    h.list_head[type_game] = static_cast<std::int16_t>(n);
    // Both directions and both ends are set by hand: 8 points on to 5, 5 points back to 8, and the
    // outer links are 0.
    sample.file.at<GameRecord>(n).next_record = static_cast<std::int16_t>(sample.game);
    sample.file.at<GameRecord>(n).prev_record = 0;
    sample.file.at<GameRecord>(sample.game).prev_record = static_cast<std::int16_t>(n);
    sample.file.at<GameRecord>(sample.game).next_record = 0;
    sample.file.at<GameRecord>(sample.game).game_number = 2;
    sample.file.at<GameRecord>(n).game_number = 1;
    h.list_tail[type_game] = static_cast<std::int16_t>(sample.game);
    sample.file.at<GameRecord>(n).prev_record = 7; // now damaged: a backward link to a challenge
    dir.write("QUORVEL.DAT", sample.file.bytes());
    EXPECT_EQ(run({"repair"}), 0) << output.out;
    EXPECT_TRUE(contains(output.out, "the game in record 5, game 2, is now game 1")) << output.out;
    EXPECT_TRUE(contains(output.out, "the game in record 8, game 1, is now game 2")) << output.out;
}

TEST_F(SysopCommand, AFileThatCannotBeMendedIsLeftAsItWasWithTheReason) {
    HeaderRecord not_a_header = default_header();
    // A wrong record number and a damaged filler together, so that record 0 cannot pass for a
    // header with one small fault to mend.
    not_a_header.record_number = 3;
    not_a_header.filler[0] = 0;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"0 bytes", "", "the file holds no header: it is 0 bytes long"},
        {"127 bytes", bytes_of(default_header()).substr(0, 127), "it is 127 bytes long"},
        {"no header", bytes_of(not_a_header) + bytes_of(make_player(1, "Rita")), "record 0 is no header"},
    };
    for (const auto& c : cases) {
        dir.write("QUORVEL.DAT", c.bytes);
        EXPECT_EQ(run({"repair"}), 1) << c.name;
        EXPECT_TRUE(contains(output.out, "cannot be mended, left as it was")) << c.name << output.out;
        EXPECT_TRUE(contains(output.out, c.reason)) << c.name << output.out;
        EXPECT_EQ(dir.read("QUORVEL.DAT"), c.bytes) << c.name;
        // No backup is made, because the data file is not going to be replaced.
        EXPECT_FALSE(dir.exists("QUORVEL.BAK")) << c.name;
        for (const char* command : {"check", "dump", "export"}) {
            // True for dump and export when the file has at least one whole record of 128 bytes.
            // They then show it and answer 0 even without a usable header; on the shorter files
            // they fail with 1, as check does.
            const bool only_check = c.bytes.size() >= 128 && std::string(command) != "check";
            EXPECT_EQ(run({command}), only_check ? 0 : 1) << c.name << " " << command; // dump shows what is there
            EXPECT_EQ(dir.read("QUORVEL.DAT"), c.bytes) << c.name << " " << command;
        }
    }
}

// The newest backup always gets the plain name, and the one it would overwrite is renamed first.
// So QUORVEL.BAK must hold the file as it was before this repair, and last week's must be found
// under the dated name.
TEST_F(SysopCommand, AnOlderBackupIsKeptUnderItsDate) {
    const Damage damage = mendable_damage().front();
    dir.write("QUORVEL.BAK", "the backup of last week");
    dir.write("QUORVEL.DAT", damaged_bytes(damage));
    ASSERT_EQ(run({"repair"}), 0) << output.out << output.err;
    int dated = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename();
        // The date and time depend on the clock, so only the start and the length of the name are
        // compared: 8 digits, a dash and 6 digits between "QUORVEL-" and ".BAK".
        if (starts_with(name, "QUORVEL-") && name.size() == std::string("QUORVEL-20261223-201500.BAK").size()) {
            EXPECT_EQ(dir.read(name), "the backup of last week");
            ++dated;
        }
    }
    EXPECT_EQ(dated, 1);
    EXPECT_EQ(dir.read("QUORVEL.BAK"), damaged_bytes(damage));
}

TEST_F(SysopCommand, ADirectoryWithoutADataFileOrAWrongCommandLineIsToldSo) {
    for (const char* command : {"check", "repair", "dump", "export"}) {
        EXPECT_EQ(run({command}), 2) << command;
        EXPECT_EQ(output.err, dir.file("QUORVEL.DAT") + ": there is no data file here\n") << command;
        EXPECT_FALSE(dir.exists("QUORVEL.DAT")) << command;
    }
    EXPECT_EQ(run({"log"}), 2);
    EXPECT_TRUE(contains(output.err, "there is no activity log yet")) << output.err;
    // run() adds "--dir" and the folder to each of these. In the last one the first "--dir" is
    // therefore followed by another "--dir" and not by the end of the line.
    for (std::vector<std::string> words : {std::vector<std::string> {"check", "--json"}, {"export", "x"},
                                           {"log", "--tail", "-3"}, {"dump", "--dir"}}) {
        EXPECT_EQ(run(words), 2) << words[1];
        EXPECT_TRUE(contains(output.err, "usage: quorvel check")) << output.err;
    }
}

TEST_F(SysopCommand, AWrongNumberAfterTailOrAnUnknownCommandIsNamed) {
    const struct {
        std::vector<std::string> words;
        const char* told;
    } cases[] = {
        {{"log", "--tail", "x"}, "quorvel log: --tail wants a number of lines, not \"x\"\nusage: quorvel check"},
        {{"log", "--tail"}, "quorvel log: --tail wants a number of lines\nusage: quorvel check"},
        {{"bogus"}, "unknown command or door file: bogus\nusage: quorvel check [--dir DIR]\n"
                    "       quorvel repair [--dir DIR]\n"},
    };
    for (const auto& c : cases) {
        // Goes round run(), which would put "--dir" behind "--tail" and so supply the very value
        // whose absence is tested.
        output = {};
        EXPECT_EQ(tools::run_tool(c.words, dir.file("quorvel"), output), 2) << c.words[0];
        EXPECT_TRUE(starts_with(output.err, c.told)) << output.err;
    }
}

// Sound means untouched: the same bytes, code 0 and no backup, so repair can be run at any time
// without leaving files behind.
TEST_F(SysopCommand, RepairOfASoundFileChangesNothing) {
    const std::string bytes = SampleFile().file.bytes();
    dir.write("QUORVEL.DAT", bytes);
    EXPECT_EQ(run({"repair"}), 0);
    EXPECT_EQ(output.out, dir.file("QUORVEL.DAT") + ": sound; nothing to mend\n");
    EXPECT_EQ(dir.read("QUORVEL.DAT"), bytes);
    EXPECT_FALSE(dir.exists("QUORVEL.BAK"));
}

// The repaired file is written under a temporary name that no visit opens:
// its upgrade takes no journal, which a visit would otherwise find beside
// the data file and, after a repair killed mid-way, roll over it.
TEST_F(SysopCommand, RepairOfAnOlderFileLeavesNoJournalBesideTheDataFile) {
    SampleFile sample;
    // The records themselves are sound; the old version number alone gives repair its work.
    sample.file.header.file_version = 14;
    dir.write("QUORVEL.DAT", sample.file.bytes());
    EXPECT_EQ(run({"repair"}), 0) << output.out << output.err;
    EXPECT_TRUE(contains(output.out, "upgraded the file from version 14")) << output.out;
    EXPECT_FALSE(dir.exists("quorvel.jnl"));
    EXPECT_EQ(run({"check"}), 0) << output.out;
}

TEST_F(SysopCommand, DumpShowsTheSameInTextAndJsonWithNamesEscapedAsEachNeeds) {
    SampleFile sample;
    // The name takes 20 characters and the closing zero, and must fit the record's field, as
    // strcpy does not check. The challenge keeps its own copy of the name and is changed too; the
    // game is not, yet shows the new name below, so that one is looked up from the player.
    std::strcpy(sample.file.at<PlayerRecord>(sample.rita).name, "Al \"The Axe\" \\o/\x1b[2J");
    std::strcpy(sample.file.at<ChallengeRecord>(sample.challenge).challenger_name, "Al \"The Axe\" \\o/\x1b[2J");
    dir.write("QUORVEL.DAT", sample.file.bytes());

    ASSERT_EQ(run({"dump", "--json"}), 0) << output.err;
    EXPECT_TRUE(contains(output.out, "\"Al \\\"The Axe\\\" \\\\o/\\u001b[2J\"")) << output.out;
    const nlohmann::json doc = nlohmann::json::parse(output.out);
    EXPECT_EQ(doc["settings"]["max_games"], 5);
    ASSERT_EQ(doc["players"].size(), 2u);
    EXPECT_EQ(doc["players"][0]["name"], "Al \"The Axe\" \\o/\x1b[2J");
    EXPECT_EQ(doc["players"][1]["slots"][0]["game_record"], sample.game);
    EXPECT_EQ(doc["players"][1]["slots"][1]["challenge_record"], sample.challenge);
    EXPECT_EQ(doc["challenges"][0]["challenger"]["name"], "Al \"The Axe\" \\o/\x1b[2J");
    EXPECT_EQ(doc["challenges"][0]["answer"], "open");
    const auto& game = doc["games"][0];
    EXPECT_EQ(game["red"]["name"], "Al \"The Axe\" \\o/\x1b[2J");
    EXPECT_EQ(game["black"]["name"], "Bert Black");
    EXPECT_EQ(game["to_move"], "black");
    EXPECT_EQ(game["result"], "in progress");
    // Stops the test if the number of moves is wrong, since the loop below indexes both lists
    // together.
    ASSERT_EQ(game["moves"].size(), k_sample_moves.size());
    for (std::size_t i = 0; i < k_sample_moves.size(); ++i)
        EXPECT_EQ(game["moves"][i], checkers::move_notation(move_entry(k_sample_moves[i])));
    EXPECT_EQ(game["moves"][0], "12-16");
    EXPECT_EQ(doc["notes"][0]["text"], "Watch the king on D6");
    EXPECT_EQ(doc["notes"][0]["chain"], "reminder of red");

    ASSERT_EQ(run({"dump"}), 0);
    EXPECT_TRUE(contains(output.out, "  name: \"Al \\\"The Axe\\\" \\\\o/\\x1b[2J\"\n")) << output.out;
    EXPECT_TRUE(contains(output.out, "  moves: \"12-16\" ")) << output.out;
    EXPECT_TRUE(contains(output.out, "  text: \"Watch the king on D6\"\n")) << output.out;
    EXPECT_FALSE(contains(output.out, "\x1b")) << "no control byte reaches the terminal";
}

// A challenge has one stamp for two purposes: while it is open the stamp is its issue time, and
// the answer overwrites it. Dump may thus show the stamp as the issue time only when the answer is
// 0. For an accepted or refused challenge the issue time is null in JSON and "-" in the text.
TEST_F(SysopCommand, DumpGivesAnOpenChallengesIssueTimeAndAnAnsweredOnesAnswerTime) {
    // Answering stamps the challenge again: its issue time is gone.
    const StoredTime issued = 1766000000, answered = 1766090000;
    struct Case {
        char answer;
        StoredTime stamp, answer_time;
        bool shows_issued, shows_answered;
    };
    const Case cases[] = {{0, issued, 0, true, false}, {'A', answered, answered, false, true},
                          {'R', answered, answered, false, true}};
    for (const Case& c : cases) {
        SampleFile sample;
        ChallengeRecord& challenge = sample.file.at<ChallengeRecord>(sample.challenge);
        challenge.answer = c.answer;
        challenge.stamp_time = c.stamp;
        challenge.answer_time = c.answer_time;
        dir.write("QUORVEL.DAT", sample.file.bytes());
        ASSERT_EQ(run({"dump", "--json"}), 0) << output.err;
        const nlohmann::json shown = nlohmann::json::parse(output.out)["challenges"][0];
        EXPECT_EQ(!shown["issued"].is_null(), c.shows_issued) << shown;
        EXPECT_EQ(!shown["answered"].is_null(), c.shows_answered) << shown;
        EXPECT_EQ(run({"dump"}), 0);
        EXPECT_EQ(contains(output.out, "  issued: -\n"), !c.shows_issued) << output.out;
    }
}

TEST_F(SysopCommand, AFileOf32767RecordsIsCheckedDumpedExportedAndRepaired) {
    SampleFile sample;
    while (sample.file.records.size() < static_cast<std::size_t>(k_highest_record - 1)) sample.file.add(make_free());
    // One fault that is easy to mend, so that check has something to find and repair has to write
    // the whole file anew.
    sample.file.at<PlayerRecord>(sample.bert).filler[0] = 0;
    dir.write("QUORVEL.DAT", sample.file.bytes());
    // `records` leaves out the header. 32766 records and the header make 32767, which at 128 bytes
    // each is 4194176 bytes.
    ASSERT_EQ(sample.file.bytes().size(), static_cast<std::size_t>(k_highest_record) * k_record_size);
    EXPECT_EQ(run({"check"}), 1);
    EXPECT_TRUE(contains(output.out, "record 2 (a player) has a damaged filler")) << output.out;
    EXPECT_EQ(run({"dump", "--json"}), 0);
    EXPECT_EQ(run({"export"}), 0);
    EXPECT_TRUE(contains(output.out, "[Event \"Quorvel game 1\"]")) << output.out;
    EXPECT_EQ(run({"repair"}), 0) << output.out;
    EXPECT_EQ(run({"check"}), 0) << output.out;
    EXPECT_TRUE(contains(output.out, "sound, 32767 records")) << output.out;
}

// Record numbers are 16-bit signed, so 0 to 32767 can be named, 32768 records in all. The sample
// is filled up to that and two more are added behind it, which gives the 32770 of the messages.
// Repair cuts those two off and must say who was lost with them; the backup still has them.
TEST_F(SysopCommand, AFileOfMoreRecordsThanCanBeNumberedIsNamedAndCutBackToThoseThatCan) {
    SampleFile sample;
    while (sample.file.records.size() < static_cast<std::size_t>(k_highest_record)) sample.file.add(make_free());
    std::string bytes = sample.file.bytes();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(k_highest_record + 1) * k_record_size);
    // Past record 32767, as no program writes them: a player and a free record.
    PlayerRecord zed = make_player(44, "Zed");
    // The numbers that 32768 and 32769 become in a 16-bit signed field.
    zed.record_number = static_cast<std::int16_t>(-32768);
    FreeRecord spare = make_free();
    spare.record_number = static_cast<std::int16_t>(-32767);
    bytes += bytes_of(zed) + bytes_of(spare);
    dir.write("QUORVEL.DAT", bytes);

    EXPECT_EQ(run({"check"}), 1);
    // Compares the whole output, which also proves that the excess is reported once and that the
    // records past the end cause no further faults.
    EXPECT_EQ(output.out, "the file holds 32770 records, more than the 32768 that record numbers can name: records "
                          "32768 to 32769 are reached by nothing\n" +
                              dir.file("QUORVEL.DAT") + ": damaged, 1 fault; \"quorvel repair\" mends what can be mended\n");
    EXPECT_EQ(run({"repair"}), 0) << output.out << output.err;
    EXPECT_TRUE(contains(output.out, "- cut the file from 32770 to 32768 records, as many as record numbers can name; "
                                     "records 32768 to 32769 held 1 player, 1 free record\n"
                                     "  a player notices: these players are gone from the game, with their scores: 44 Zed;\n"))
        << output.out;
    EXPECT_EQ(dir.read("QUORVEL.BAK"), bytes) << "the backup holds the whole file";
    EXPECT_EQ(run({"check"}), 0) << output.out;
    EXPECT_TRUE(contains(output.out, "sound, 32768 records")) << output.out;
}

// The player list runs in a circle at Bert, so following it without a limit would never end. The
// old version makes repair upgrade the file as well, and both have to succeed in one run.
TEST_F(SysopCommand, AnOldFileWithARecordLinkedToItselfIsMendedAndNothingIsLeftBehind) {
    SampleFile sample;
    sample.file.header.file_version = 1;
    sample.file.at<PlayerRecord>(sample.bert).next_record = static_cast<std::int16_t>(sample.bert);
    dir.write("QUORVEL.DAT", sample.file.bytes());
    EXPECT_EQ(run({"repair"}), 0) << output.out << output.err;
    EXPECT_TRUE(contains(output.out, "upgraded the file from version 1")) << output.out;
    EXPECT_EQ(run({"check"}), 0) << output.out;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // The backup and the data file are all that may remain: no journal, no log and no temporary
    // file.
    EXPECT_EQ(names, (std::vector<std::string> {"QUORVEL.BAK", "QUORVEL.DAT"}));
}

// Following the link would write the backup over another file, and renaming it would disturb
// something repair did not make. So the link stays, and the backup goes straight to a dated name,
// which is why the dated file here holds the damaged bytes and not an older backup.
TEST_F(SysopCommand, ALinkInPlaceOfTheBackupIsLeftAloneAndTheBackupTakesANameOfItsOwn) {
    const Damage damage = mendable_damage().front();
    dir.write("QUORVEL.DAT", damaged_bytes(damage));
    dir.write("private", "another user's file");
    std::filesystem::create_symlink(dir.file("private"), dir.file("QUORVEL.BAK"));
    ASSERT_EQ(run({"repair"}), 0) << output.out << output.err;
    EXPECT_TRUE(contains(output.out, dir.file("QUORVEL.BAK") +
                                         " is a symbolic link or no regular file: not followed, left alone\n"
                                         "copied the data file to " +
                                         dir.file("QUORVEL-")))
        << output.out;
    EXPECT_EQ(dir.read("private"), "another user's file");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("QUORVEL.BAK")));
    int dated = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename();
        if (!starts_with(name, "QUORVEL-")) continue;
        EXPECT_EQ(dir.read(name), damaged_bytes(damage)) << name;
        ++dated;
    }
    EXPECT_EQ(dated, 1);
    EXPECT_EQ(run({"check"}), 0) << output.out;
}

TEST_F(SysopCommand, LinksInPlaceOfTheDataFileTheJournalOrTheLogAreNotFollowed) {
    // The target is a sound data file on purpose. If a command followed the link it would succeed
    // with 0, so code 2 can only come from the link being refused.
    dir.write("private", SampleFile().file.bytes());
    std::filesystem::create_symlink(dir.file("private"), dir.file("QUORVEL.DAT"));
    for (const char* command : {"check", "repair", "dump", "export"}) {
        EXPECT_EQ(run({command}), 2) << command;
        EXPECT_EQ(output.err, dir.file("QUORVEL.DAT") +
                                  ": a symbolic link or no regular file, which is not followed; nothing was read or "
                                  "written\n")
            << command;
    }
    EXPECT_EQ(run({"backup", dir.file("copy")}), 2);
    EXPECT_FALSE(dir.exists("copy"));
    // Removes the link itself and leaves the file it points to, so a regular data file can be
    // written in its place.
    std::filesystem::remove(dir.file("QUORVEL.DAT"));

    dir.write("QUORVEL.DAT", SampleFile().file.bytes());
    // A link in the journal's place does not stop check: the data file beside it is sound, so the
    // code is 0 and the link is merely reported. A link in the log's place leaves the log command
    // nothing to read, hence 2.
    std::filesystem::create_symlink(dir.file("private"), dir.file("quorvel.jnl"));
    EXPECT_EQ(run({"check"}), 0) << output.out;
    EXPECT_TRUE(contains(output.out, dir.file("quorvel.jnl") +
                                         ": a symbolic link or no regular file: not followed, and the next visit "
                                         "removes it\n"))
        << output.out;
    std::filesystem::create_symlink(dir.file("private"), dir.file("quorvel.log"));
    EXPECT_EQ(run({"log"}), 2);
    EXPECT_EQ(output.err, dir.file("quorvel.log") + ": a symbolic link or no regular file, which is not followed\n");
    EXPECT_EQ(dir.read("private"), SampleFile().file.bytes());
}

// The number after export is the game's number, not its record's: "1" finds the sample game in
// record 5. An unknown number is an error with code 2, not an empty export.
TEST_F(SysopCommand, ExportTakesOneGameOrTheFinishedOnes) {
    SampleFile sample;
    GameRecord ended = make_game(2, true, 1766100000);
    ended.result = 8; // black resigned
    sample.file.add(ended);
    dir.write("QUORVEL.DAT", sample.file.bytes());
    EXPECT_EQ(run({"export"}), 0);
    EXPECT_TRUE(contains(output.out, "Quorvel game 1") && contains(output.out, "Quorvel game 2")) << output.out;
    EXPECT_EQ(run({"export", "--finished"}), 0);
    EXPECT_FALSE(contains(output.out, "Quorvel game 1\"")) << output.out;
    EXPECT_TRUE(contains(output.out, "{Black resigned} 1-0\n")) << output.out;
    EXPECT_EQ(run({"export", "1", "--site", "The Dark Side"}), 0);
    EXPECT_TRUE(contains(output.out, "[Site \"The Dark Side\"]")) << output.out;
    EXPECT_FALSE(contains(output.out, "Quorvel game 2")) << output.out;
    EXPECT_EQ(run({"export", "7"}), 2);
    EXPECT_TRUE(contains(output.err, "there is no game 7")) << output.err;
}

// A hot journal for an action that turned `before` into `half` and was
// killed there: the original images of the records it changed within the
// old length, and that length.
std::string journal_for(const std::string& before, const std::string& half) {
    // Compares the two files record by record and keeps the old image where they differ. Records
    // that the action appended need no image, as cutting the file to its old length removes them.
    // `half` must be at least as long as `before`, or compare throws.
    std::map<int, std::string> images;
    for (std::size_t at = 0; at + 128 <= before.size(); at += 128)
        if (half.compare(at, 128, before, at, 128) != 0) images[static_cast<int>(at / 128)] = before.substr(at, 128);
    return hot_journal(before, images, static_cast<long long>(before.size()));
}

std::string damaged_bytes(const char* name) {
    for (const Damage& damage : mendable_damage())
        if (std::string(damage.name) == name) return damaged_bytes(damage);
    return "";
}

// Three killed actions, each put through the same course. The commands that look must answer as if
// the action had never begun, yet leave both the file and its journal alone. Repair then rolls the
// action back for good, removes the journal and logs it, and a visit afterwards must find nothing
// left to do.
TEST_F(SysopCommand, AHalfAppliedActionIsSeenRolledBackAndRepairRollsItBackFirst) {
    const std::string sound = SampleFile().file.bytes();
    SampleFile half_move; // the move list's tail and the last block name a block not written yet
    // The sample ends with record 7, so all three links name a record that does not exist.
    half_move.file.at<MoveRecord>(half_move.second_moves).next_move_record = 8;
    half_move.file.at<MoveRecord>(half_move.second_moves).next_record = 8;
    half_move.file.header.list_tail[type_move] = 8;
    SampleFile half_note; // a reminder appended, its game not yet written
    // The note becomes record 8. Rolling back cuts the file to its old 8 records, 1024 bytes, and
    // the note is gone.
    half_note.file.add(make_note(half_note.game, 2, "And the one on F8"));
    // Here the file was damaged before the action began. The rollback brings back that damage, so
    // check still answers 1, and repair has to mend after it has rolled back.
    std::string half_on_damage = damaged_bytes("a challenge in no slot");
    PlayerRecord rita = record_at<PlayerRecord>(half_on_damage, 1);
    rita.games_won = 4;
    half_on_damage.replace(128, 128, bytes_of(rita));

    const struct {
        const char* name;
        std::string before; // the file before the action
        std::string half;   // as the killed visit left it
        int check_code;
        std::string verdict;
    } cases[] = {
        {"a move killed halfway", sound, half_move.file.bytes(), 0, ": sound, 8 records\n"},
        {"a reminder killed after its record was appended", sound, half_note.file.bytes(), 0, ": sound, 8 records\n"},
        {"an action on a file already damaged", damaged_bytes("a challenge in no slot"), half_on_damage, 1,
         "challenge record 7 is in no player's slots"},
    };
    for (const auto& c : cases) {
        // Guards the test itself: if the half-written file were sound, the checks below would pass
        // without any rollback.
        ASSERT_FALSE(file_problems(c.half).empty()) << c.name << ": the fixture is no half-applied action";
        dir.write("QUORVEL.DAT", c.before);
        // What dump and export print for the file before the action is kept, to be compared with
        // what they print once the journal lies beside the half-written file.
        std::map<std::string, std::string> shown_before;
        for (const char* command : {"dump", "export"}) {
            ASSERT_EQ(run({command}), 0) << c.name;
            shown_before[command] = output.out;
        }
        const std::string journal = journal_for(c.before, c.half);
        dir.write("QUORVEL.DAT", c.half);
        dir.write("quorvel.jnl", journal);

        EXPECT_EQ(run({"check"}), c.check_code) << c.name << ":\n" << output.out;
        EXPECT_TRUE(starts_with(output.out, dir.file("quorvel.jnl") +
                                                ": holds an interrupted action, which the next visit (or \"quorvel "
                                                "repair\") rolls back"))
            << c.name << ":\n" << output.out;
        EXPECT_TRUE(contains(output.out, c.verdict)) << c.name << ":\n" << output.out;
        for (const char* command : {"dump", "export"}) {
            EXPECT_EQ(run({command}), 0) << c.name;
            EXPECT_EQ(output.out, shown_before[command]) << c.name << ": " << command << " shows the rolled-back file";
        }
        EXPECT_EQ(dir.read("QUORVEL.DAT"), c.half) << c.name;
        EXPECT_EQ(dir.read("quorvel.jnl"), journal) << c.name;
        EXPECT_FALSE(dir.exists("quorvel.er1")) << c.name;

        EXPECT_EQ(run({"repair"}), 0) << c.name << ":\n" << output.out << output.err;
        EXPECT_TRUE(starts_with(output.out, dir.file("QUORVEL.DAT") +
                                                ": rolled back the interrupted action that quorvel.jnl held"))
            << c.name << ":\n" << output.out;
        EXPECT_FALSE(dir.exists("quorvel.jnl")) << c.name;
        EXPECT_PRED2(contains, dir.read("quorvel.er1"), "An interrupted action was rolled back") << c.name;
        // When the rollback alone makes the file sound, it is the end of the work and no backup is
        // written. Otherwise the backup is taken between the two steps, and holds the rolled-back
        // file and not the half-written one.
        if (c.check_code == 0) {
            EXPECT_EQ(dir.read("QUORVEL.DAT"), c.before) << c.name;
            EXPECT_FALSE(dir.exists("QUORVEL.BAK")) << c.name;
        } else {
            EXPECT_EQ(dir.read("QUORVEL.BAK"), c.before) << c.name << ": the backup is of the rolled-back file";
        }
        const std::string repaired = dir.read("QUORVEL.DAT");
        // Kept to compare after the visit: a second rollback would add to this log.
        const std::string logged = dir.read("quorvel.er1");

        FakePlatform visitor;
        visitor.type_locally("qq");
        Caller caller;
        caller.user_number = 1;
        caller.name = "Rita Red";
        EXPECT_EQ(run_visit(visitor, dir, caller), 0) << c.name << "\n" << visitor.console_output;
        platform::install(&fake);
        EXPECT_EQ(dir.read("quorvel.er1"), logged) << c.name << ": the visit found nothing to roll back";
        EXPECT_FALSE(dir.exists("quorvel.jnl")) << c.name;
        EXPECT_EQ(run({"check"}), 0) << c.name << " after a visit:\n" << output.out;
        // The next row expects no log before its repair, and its backup is to find the plain name
        // free.
        std::remove(dir.file("quorvel.er1").c_str());
        std::remove(dir.file("QUORVEL.BAK").c_str());
    }
}

TEST_F(SysopCommand, AJournalClaimingALengthNoDataFileCanHaveIsNamedAndNotApplied) {
    const std::string sound = SampleFile().file.bytes();
    dir.write("QUORVEL.DAT", sound);
    // 1 << 30 is 1073741824 bytes, while 32768 records of 128 bytes make 4194304 at most. Applying
    // the journal would stretch the file far past what record numbers can reach. The data file is
    // sound by itself, so check still answers 0.
    dir.write("quorvel.jnl", hot_journal(sound, {{1, sound.substr(128, 128)}}, 1LL << 30));
    EXPECT_EQ(run({"check"}), 0) << output.out;
    EXPECT_EQ(output.out, dir.file("quorvel.jnl") +
                              ": claims a data file longer than one can be, so no program wrote it: the next visit "
                              "does not apply it and keeps it as quorvel.jnl.rejected\n" +
                              dir.file("QUORVEL.DAT") + ": sound, 8 records\n");
    EXPECT_EQ(run({"dump"}), 0);
    EXPECT_EQ(dir.read("QUORVEL.DAT"), sound);
}

// Rita's wrong slot makes the file damaged, and each journal holds the image that would mend it.
// So check tells whether a journal was applied: 1 means the file was read as it is, 0 would mean
// it was rolled back.
TEST_F(SysopCommand, AJournalThatIsNoHotOneOfThisFileIsToldOrLeftAside) {
    SampleFile sample;
    const std::string sound = sample.file.bytes();
    std::string half = sound;
    PlayerRecord rita = record_at<PlayerRecord>(sound, 1);
    rita.slots[2] = 3; // a slot naming a move record
    half.replace(128, 128, bytes_of(rita));
    const std::string saved = sound.substr(128, 128);
    const long long length = static_cast<long long>(sound.size());
    std::string cleared = hot_journal(sound, {{1, saved}}, length);
    // Blanks the first 64 bytes, which marks the action as finished: its journal no longer asks
    // for a rollback.
    std::fill(cleared.begin(), cleared.begin() + 64, '\0');

    const struct {
        const char* name;
        std::string journal;
        // -1 stands for codes that are not compared, apart from check's, which must be 1.
        int code; // of each command but repair, which mends the file as it is
        std::string err;
    } cases[] = {
        {"a journal of a newer version", hot_journal(sound, {{1, saved}}, length, "QUORVEL.DAT", datafile::k_journal_version + 1), 2,
         ": quorvel.jnl beside it was written by a newer version of Quorvel, which must roll it back first\n"},
        {"a journal of another file", hot_journal(sound, {{1, saved}}, length, "OTHER.DAT"), -1, ""},
        {"a journal whose action stood", cleared, -1, ""},
        {"a journal cut short", hot_journal(sound, {{1, saved}}, length).substr(0, 100), -1, ""},
        {"a journal claiming a file of 1 TiB", hot_journal(sound, {{1, saved}}, 1LL << 40), -1, ""},
    };
    for (const auto& c : cases) {
        dir.write("QUORVEL.DAT", half);
        dir.write("quorvel.jnl", c.journal);
        // repair comes last because it rewrites the data file; the commands before it must all see
        // the damaged one. The file is written afresh for each row.
        for (const std::vector<std::string>& words : std::vector<std::vector<std::string>> {
                 {"check"}, {"dump"}, {"export"}, {"site", dir.file("www")}, {"repair"}}) {
            const std::string& command = words.front();
            const int code = run(words);
            // A newer journal stops each command, repair included. The file may be half-written in
            // a way this version cannot undo, so nothing is shown, mended or built from it.
            if (c.code > 0) {
                EXPECT_EQ(code, c.code) << c.name << ": " << command;
                EXPECT_EQ(output.err, dir.file("QUORVEL.DAT") + c.err) << c.name << ": " << command;
                EXPECT_EQ(dir.read("QUORVEL.DAT"), half) << c.name << ": " << command;
                EXPECT_FALSE(dir.exists("www")) << c.name << ": " << command;
            } else if (command == "check") {
                EXPECT_EQ(code, 1) << c.name << ": the file is seen as it is";
                EXPECT_FALSE(contains(output.out, "interrupted action")) << c.name << ":\n" << output.out;
            }
        }
        EXPECT_EQ(dir.read("quorvel.jnl"), c.journal) << c.name << ": only a visit removes it";
        std::remove(dir.file("QUORVEL.BAK").c_str());
        std::filesystem::remove_all(dir.file("www"));
    }
}

} // namespace
} // namespace quorvel
