// Failures the program must not pass over, made by strace as a file system
// or a terminal would make them: a directory that cannot be synced after a
// new data file got its name, a local console that takes no more output
// while the visit has no other side, and a journal that this user may not
// remove (another node's, in a sticky folder), and a league's games that it
// may not replace (another node's quorvel.lgg, in a sticky folder).
#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/data_file_fixture.h"
#include "e2e/league_setup.h"
#include "support/guide_text.h"
#include "support/door_setup.h"
#include "support/file_check.h"
#include "support/pty_process.h"
#include "tools/sample_file.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(InjectedFaults, ANewDataFileWhoseDirectoryCannotBeSyncedIsAFailure) {
    if (!strace_can_trace()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    dir.write("chain.txt", chain_text(Caller {}));
    Pty console;
    // fsync is the directory's sync alone: a file's data is synced with fdatasync.
    ProgramProcess notices(dir.file("quorvel"), {"-M", dir.file("chain.txt")}, console, {},
                           {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                            "inject=fsync:error=EIO"});
    EXPECT_EQ(notices.wait(20000), 255);
    console.drain();
    EXPECT_NE(console.received().find("Data file can't be created!"), std::string::npos) << console.received();
}

TEST(InjectedFaults, ALocalVisitWhoseConsoleTakesNoOutputEndsAsForALostCarrier) {
    TempDir dir;
    prepare_game_visit(dir);
    dir.write("chain.txt", chain_text(Caller {}));
    Pty console;
    // Keys could still come from the terminal, but nobody sees the prompts.
    ProgramProcess visit(dir.file("quorvel"), {dir.file("chain.txt")}, console, {},
                         {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"});
    EXPECT_EQ(visit.wait(10000), 100) << "not the idle time-out, minutes later";
    const std::string log = dir.read("quorvel.log");
    EXPECT_NE(log.find("visit end, exit code 100"), std::string::npos) << log;
}

TEST(InjectedFaults, AJournalThatCannotBeRemovedAfterItsRollbackIsCleared) {
    if (!strace_can_trace()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    const std::string sound = SampleFile().file.bytes();
    std::string half = sound;
    PlayerRecord rita = record_at<PlayerRecord>(sound, 1);
    rita.games_won = 9;
    half.replace(128, 128, bytes_of(rita));
    dir.write("QUORVEL.DAT", half);
    dir.write("quorvel.jnl", hot_journal(sound, {{1, sound.substr(128, 128)}}, static_cast<long long>(sound.size())));
    const std::string command = "strace -f -qq -o /dev/null -e trace=unlink,unlinkat -e inject=unlink,unlinkat:error=EPERM " +
                                std::string(QUORVEL_BINARY) + " repair --dir '" + dir.path() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(dir.read("QUORVEL.DAT"), sound) << "rolled back";
    ASSERT_TRUE(dir.exists("quorvel.jnl")) << "it could not be removed";
    EXPECT_EQ(journal_kind(dir.read("quorvel.jnl"), sound), JournalKind::spent)
        << "no later start rolls it back again";
}

// The visit's league round ends its action after the screens' last one: a
// write that fails there is a file error as anywhere else, not an abort.
TEST(InjectedFaults, ALeagueRoundThatCannotReplaceItsFilesEndsTheVisitAsAFileError) {
    if (!strace_can_trace()) GTEST_SKIP() << "strace cannot trace here";
    LeagueOfThree league;
    league.set_up();
    league.give_players(); // whom ALPHA's first round announces
    std::filesystem::create_symlink(QUORVEL_BINARY, league.alpha + "quorvel");
    Caller ann;
    ann.name = "Ann";
    std::ofstream(league.alpha + "chain.txt") << chain_text(ann);
    const std::string before = read_file(league.alpha + "QUORVEL.DAT");
    Pty console;
    ProgramProcess visit(league.alpha + "quorvel", {league.alpha + "chain.txt"}, console, {},
                         {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                          "inject=rename,renameat,renameat2:error=EPERM"});
    EXPECT_EQ(visit.wait(20000), 1);
    console.drain();
    EXPECT_NE(console.received().find("Unable to update data file"), std::string::npos) << console.received();
    EXPECT_EQ(read_file(league.alpha + "QUORVEL.DAT"), before) << "the round's action fell whole";
}

} // namespace
} // namespace quorvel
