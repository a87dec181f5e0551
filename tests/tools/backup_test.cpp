// quorvel backup: a whole copy while callers play. It waits for an action
// being written, never for a visit; with a hot journal the copy is the file
// rolled back and the live file is left as it is; the copy replaces DEST in
// one step, a link under that name included. A board in a league has its
// league's files copied beside it, read at the same moment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "datafile/journal.h"
#include "support/fake_platform.h"
#include "support/file_check.h"
#include "tools/commands.h"
#include "tools/sample_file.h"

namespace quorvel {
namespace {

using namespace testing;

// Each test gets two separate temporary folders, one for the live board and one for the copies, so
// a stray file in either can be told apart. `sound` holds the sample's bytes as the yardstick for
// every copy.
class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        reset_visit();
        platform::install(&fake);
        dir.write("QUORVEL.DAT", sound);
    }
    void TearDown() override { platform::install(nullptr); }

    int backup(const std::string& destination) {
        // Emptied before each run, so the checks see the text of the last command alone.
        output = {};
        return tools::run_tool({"backup", "--dir", dir.path(), destination}, dir.file("quorvel"), output);
    }

    FakePlatform fake;
    TempDir dir, backups;
    tools::ToolOutput output;
    const std::string sound = SampleFile().file.bytes();
};

TEST_F(Backup, CopiesTheFileToTheNameOrIntoTheFolder) {
    ASSERT_EQ(backup(backups.file("quorvel.DAT")), 0) << output.err;
    EXPECT_EQ(output.out, "copied " + dir.file("QUORVEL.DAT") + " to " + backups.file("quorvel.DAT") + ", 8 records\n");
    EXPECT_EQ(backups.read("quorvel.DAT"), sound);

    // Given a folder, the copy takes the data file's own name, QUORVEL.DAT. It lands beside
    // quorvel.DAT from the first run, whose spelling was kept as typed.
    ASSERT_EQ(backup(backups.path()), 0) << output.err;
    EXPECT_EQ(backups.read("QUORVEL.DAT"), sound);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(backups.path())) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"QUORVEL.DAT", "quorvel.DAT"})) << "no temporary name is left";
}

// Two locks are in play: a visit holds flock on the whole file for as long as it lasts, and a lock
// on one byte marks an action being written. The backup passes the first and waits for the second;
// when that is not released it gives up with code 3 and leaves no file under the new name.
TEST_F(Backup, WaitsForNoVisitButForTheActionItWrites) {
    const int visit_fd = open(dir.file("QUORVEL.DAT").c_str(), O_RDWR);
    ASSERT_EQ(flock(visit_fd, LOCK_EX | LOCK_NB), 0) << "a visit holds the file";
    EXPECT_EQ(backup(backups.file("copy")), 0) << output.err;
    EXPECT_EQ(backups.read("copy"), sound);

    struct flock action {};
    action.l_type = F_WRLCK;
    action.l_start = datafile::k_action_lock_offset;
    action.l_len = 1;
    // F_OFD_SETLK ties the lock to this open file, not to the process. An ordinary F_SETLK lock
    // would not stop the backup, which runs in the same process as this test.
    ASSERT_EQ(fcntl(visit_fd, F_OFD_SETLK, &action), 0) << "and writes an action";
    const std::int64_t started = fake.mono_ms;
    EXPECT_EQ(backup(backups.file("later")), 3);
    EXPECT_GE(fake.mono_ms - started, 2000) << "it waited for the action";
    EXPECT_TRUE(contains(output.err, "busy")) << output.err;
    EXPECT_FALSE(backups.exists("later"));
    close(visit_fd);
}

TEST_F(Backup, AHotJournalIsRolledBackInTheCopyAndTheLiveFileLeftAsItIs) {
    std::string half = sound;
    PlayerRecord rita = record_at<PlayerRecord>(sound, 1);
    rita.games_won = 9;
    // Records are 128 bytes long, so record 1 starts at offset 128. The journal below keeps its
    // old bytes and the file's old length, which is all the rollback needs to get back to `sound`.
    half.replace(128, 128, bytes_of(rita));
    const std::string journal = hot_journal(sound, {{1, sound.substr(128, 128)}}, static_cast<long long>(sound.size()));
    dir.write("QUORVEL.DAT", half);
    dir.write("quorvel.jnl", journal);
    ASSERT_EQ(backup(backups.file("copy")), 0) << output.err;
    EXPECT_EQ(backups.read("copy"), sound);
    EXPECT_TRUE(contains(output.out, dir.file("quorvel.jnl") + ": holds an interrupted action, rolled back in the copy"))
        << output.out;
    EXPECT_EQ(dir.read("QUORVEL.DAT"), half);
    EXPECT_EQ(dir.read("quorvel.jnl"), journal);
}

// A board in a league: its state and its ledger go with the copy, beside
// it, the state as private as it is; the ledger as a hot journal's
// rollback leaves it, or none when the rolled-back action made it.
TEST_F(Backup, OnABoardInALeagueTheLeaguesFilesGoWithTheCopy) {
    dir.write("quorvel.lge", "the state");
    // An unusual mode on purpose: with a common umask a new file would get 0644, so 0640 on the
    // copy shows that the mode was carried over.
    std::filesystem::permissions(dir.file("quorvel.lge"), std::filesystem::perms(0640));
    dir.write("quorvel.lgg", "the ledger");
    ASSERT_EQ(backup(backups.file("quorvel.DAT")), 0) << output.err;
    EXPECT_EQ(backups.read("quorvel.DAT"), sound);
    EXPECT_EQ(backups.read("quorvel.lge"), "the state");
    EXPECT_EQ(std::filesystem::status(backups.file("quorvel.lge")).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(backups.read("quorvel.lgg"), "the ledger");
    EXPECT_TRUE(contains(output.out, "copied the league's files with it to " + backups.file("quorvel.lge") + " and " +
                                         backups.file("quorvel.lgg") + "\n"))
        << output.out;

    // The record image in this journal equals what the live file already holds, so its rollback
    // changes nothing in the data file and the ledger is the one thing that differs.
    const std::string hot = hot_journal(sound, {{1, sound.substr(128, 128)}}, static_cast<long long>(sound.size()));
    struct Case {
        const char* what;
        std::optional<std::string> before; // the ledger's text before the journal's action
    };
    // The order of the rows matters. The first leaves a ledger beside the copy in the backup
    // folder; the second, whose action made the ledger, expects none there, so the backup has to
    // remove the one from the run before and not merely skip copying.
    for (const Case& c : {Case {"a ledger the action changed", "the ledger before"},
                          Case {"a ledger the action made", std::nullopt}}) {
        dir.write("quorvel.jnl", with_old_files(hot, {{"quorvel.lgg", c.before}}));
        ASSERT_EQ(backup(backups.path()), 0) << c.what << ": " << output.err;
        EXPECT_EQ(backups.read("QUORVEL.DAT"), sound) << c.what;
        EXPECT_EQ(backups.read("quorvel.lge"), "the state") << c.what;
        EXPECT_EQ(backups.exists("quorvel.lgg"), c.before.has_value()) << c.what;
        if (c.before) {
            EXPECT_EQ(backups.read("quorvel.lgg"), *c.before) << c.what;
        }
        EXPECT_EQ(dir.read("quorvel.lgg"), "the ledger") << c.what << ": the live file is left as it is";
    }
}

// Writing through the link would overwrite the file it points to. The copy must take the place of
// the link itself, leaving a regular file under that name.
TEST_F(Backup, ALinkUnderTheNameIsReplacedNotFollowed) {
    backups.write("private", "another user's file");
    std::filesystem::create_symlink(backups.file("private"), backups.file("copy"));
    ASSERT_EQ(backup(backups.file("copy")), 0) << output.err;
    EXPECT_FALSE(std::filesystem::is_symlink(backups.file("copy")));
    EXPECT_EQ(backups.read("copy"), sound);
    EXPECT_EQ(backups.read("private"), "another user's file");
}

TEST_F(Backup, WithoutADestinationOrAPlaceToWriteNothingIsWritten) {
    // Calls run_tool directly, because the helper always passes a destination.
    output = {};
    EXPECT_EQ(tools::run_tool({"backup", "--dir", dir.path()}, dir.file("quorvel"), output), 2);
    EXPECT_TRUE(contains(output.err, "quorvel backup: name the file (or folder) to copy the data file to\n")) << output.err;
    EXPECT_EQ(backup(backups.file("absent/copy")), 2);
    EXPECT_TRUE(contains(output.err, backups.file("absent/copy") + ": the backup cannot be written")) << output.err;
    // Taken away last, since the two cases above need a data file to get as far as their own
    // errors.
    std::filesystem::remove(dir.file("QUORVEL.DAT"));
    EXPECT_EQ(backup(backups.file("copy")), 2);
    EXPECT_EQ(output.err, dir.file("QUORVEL.DAT") + ": there is no data file here\n");
    EXPECT_FALSE(backups.exists("copy"));
}

} // namespace
} // namespace quorvel
