// The error log: the report on a damaged record byte for byte, the copy of
// the data file taken at the first failure only, and both files found
// whatever the letter case of their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ctime>

#include "data_file_fixture.h"
#include "datafile/store.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

// Drives the store into failures and compares what is left behind: the report appended to
// quorvel.er1, the copy of the data file in quorvel.er2 and the text on the console. Zone, clock
// and menu path are fixed so that a report can be compared as literal text. The tests open a data
// file, usually one with a damaged twelfth record, and expect the bad read or write to end the
// program with exit code 1, which run() catches and returns.
class ErrorLog : public DataFileTest {
protected:
    void SetUp() override {
        // The base goes first because it resets the visit, and the menu path set below has to
        // outlast that.
        DataFileTest::SetUp();
        const char* tz = std::getenv("TZ");
        // Copied into a string, as the pointer from getenv may not survive the setenv below. The
        // flag keeps an unset TZ apart from an empty one, so TearDown can restore either.
        saved_tz_ = tz ? tz : "";
        had_tz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        fake.wall = 1766404800; // Mon Dec 22 12:00:00 2025 UTC
        visit.menu_path = "MGC";
    }
    void TearDown() override {
        if (had_tz_) setenv("TZ", saved_tz_.c_str(), 1);
        else unsetenv("TZ");
        // The C library must take up the restored zone, or later tests in this process could still
        // format times in UTC.
        tzset();
        DataFileTest::TearDown();
    }

    // Twelve players; record 12 carries another number and starts with the
    // bytes 41 00 ff 7e.
    static FileBuilder damaged_file() {
        FileBuilder file;
        for (int i = 1; i <= 12; ++i) file.add(make_player(i, "Player"));
        // The damage has to follow add(), which stamps the right number and links the record by
        // its type. Record 12 therefore stays the tail of the player list, with 11 as its previous
        // record. Stored low byte first, 0x0041 gives 41 00 and 0x7eff gives ff 7e.
        AnyRecord& bad = file.at<AnyRecord>(12);
        bad.record_number = 0x0041;
        bad.record_type = 0x7eff;
        return file;
    }

private:
    std::string saved_tz_;
    bool had_tz_ = false;
};

TEST_F(ErrorLog, AWrongNumberOnReadIsReportedAndTheFileCopied) {
    const FileBuilder file = damaged_file();
    // Opening succeeds in spite of the damage; it is the read of record 12 that finds number 65
    // where 12 belongs.
    open(file);
    AnyRecord record;
    EXPECT_EQ(run([&] { visit_store().read(12, record); }), 1);

    // A blank line, five lines of text, then the record's 128 bytes in eight rows of sixteen.
    // Numbers appear low byte first: 00 f1 53 65 is 0x6553f100, or 1700000000. Bytes that don't
    // print become dots in the right-hand column, while 20 stays a blank.
    std::string expected = "\r\nMon Dec 22 12:00:00 2025\r\n"
                           "Error in record 12\r\n"
                           "Incorrect read, number in record is incorrect\r\n"
                           "Menu path is ->MGC<-\r\n"
                           "Current user is ->Ada Lovelace<-\r\n";
    // The player's bytes: the damaged prefix (previous record 11, last on
    // 1700000000), user number 12, options 2, blink 15, slots, name, pieces,
    // team marks and filler.
    expected += "41 00 ff 7e 00 00 0b 00 00 f1 53 65 0c 00 00 00     A..~......Se....\r\n"
                "00 00 00 00 00 00 02 00 0f 00 00 00 00 00 00 00     ................\r\n"
                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00     ................\r\n"
                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00     ................\r\n"
                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 50 6c     ..............Pl\r\n"
                "61 79 65 72 00 00 00 00 00 00 00 00 00 00 00 00     ayer............\r\n"
                "00 00 00 00 00 00 00 00 00 00 00 00 00 4f 6f 58     .............OoX\r\n"
                "78 00 00 00 20 20 20 20 00 50 50 50 50 50 50 50     x...    .PPPPPPP\r\n";
    EXPECT_EQ(dir.read("quorvel.er1"), expected);
    EXPECT_EQ(dir.read("quorvel.er2"), file.bytes()) << "a copy of the whole file, the damaged record included";
    EXPECT_PRED2(contains, fake.console_output,
                 "\r\n\r\nQUORVEL: Incorrect read, number in record is incorrect, aborting . . .\r\n\r\n");
    EXPECT_EQ(data_file(), file.bytes()) << "the data file is not touched";
}

TEST_F(ErrorLog, ALaterFailureAppendsAReportAndKeepsTheFirstCopy) {
    open(damaged_file());
    AnyRecord record;
    ASSERT_EQ(run([&] { visit_store().read(12, record); }), 1);
    const std::string first_report = dir.read("quorvel.er1");
    const std::string first_copy = dir.read("quorvel.er2");

    // The next visit changes the file, then meets a bad write.
    reset_visit();
    // The reset cleared the path and the name, so both are set again. The menu path is left empty,
    // which the second report shows as -><-.
    visit.program_path = dir.file("quorvel");
    std::strcpy(visit.door.user_name, "Bob");
    // Opened directly, because the fixture's open() would first write the data file afresh.
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
    PlayerRecord player;
    visit_store().read(3, player);
    // This sound write moves the data on from what the first copy holds. The next one fails
    // because record 3 names itself as its predecessor.
    player.games_won = 4;
    visit_store().write(3, player);
    player.prev_record = 3;
    EXPECT_EQ(run([&] { visit_store().write(3, player); }), 1);

    const std::string log = dir.read("quorvel.er1");
    // Fatal on a mismatch, since substr below throws when the log is shorter than the first
    // report.
    ASSERT_EQ(log.substr(0, first_report.size()), first_report);
    const std::string second = log.substr(first_report.size());
    EXPECT_PRED2(starts_with, second,
                 "\r\nMon Dec 22 12:00:00 2025\r\nError in record 3\r\nRecord points to itself\r\n"
                 "Menu path is -><-\r\nCurrent user is ->Bob<-\r\n");
    // Six lines of heading and eight of bytes, so exactly one report was added.
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 14);
    EXPECT_EQ(dir.read("quorvel.er2"), first_copy);
}

TEST_F(ErrorLog, LogAndCopyAreFoundWhateverTheirLetterCase) {
    dir.write("QUORVEL.ER1", "old report\r\n");
    dir.write("Quorvel.Er2", "old copy");
    open(damaged_file());
    AnyRecord record;
    ASSERT_EQ(run([&] { visit_store().read(12, record); }), 1);
    EXPECT_PRED2(starts_with, dir.read("QUORVEL.ER1"), "old report\r\n\r\nMon Dec 22");
    // A copy already there counts as the first one, even under another spelling, and is kept.
    EXPECT_EQ(dir.read("Quorvel.Er2"), "old copy");
    EXPECT_FALSE(dir.exists("quorvel.er1"));
    EXPECT_FALSE(dir.exists("quorvel.er2"));
}

TEST_F(ErrorLog, ALogThatCannotBeWrittenIsNamedAndStillEndsTheProgram) {
    // A directory under the log's name makes opening it for writing fail whatever rights the test
    // runs with.
    std::filesystem::create_directory(dir.file("quorvel.er1"));
    open(damaged_file());
    AnyRecord record;
    EXPECT_EQ(run([&] { visit_store().read(12, record); }), 1);
    EXPECT_PRED2(contains, fake.console_output,
                 "The error log " + dir.file("quorvel.er1") + " can't be written: Is a directory\r\n");
    EXPECT_PRED2(contains, fake.console_output,
                 "QUORVEL: Incorrect read, number in record is incorrect, aborting . . .");
    EXPECT_FALSE(contains(fake.line_output, "error log")) << "the caller is not told";
    // The copy doesn't depend on the log: it is made even when the report can't be written.
    EXPECT_TRUE(dir.exists("quorvel.er2"));
}

TEST_F(ErrorLog, LinksInPlaceOfTheLogAndTheCopyAreNotFollowed) {
    dir.write("private", "another user's file");
    std::filesystem::create_symlink(dir.file("private"), dir.file("quorvel.er1"));
    // Both links lead to the same file, so one comparison below covers the report and the copy
    // alike.
    std::filesystem::create_symlink(dir.file("private"), dir.file("quorvel.er2"));
    open(damaged_file());
    AnyRecord record;
    EXPECT_EQ(run([&] { visit_store().read(12, record); }), 1);
    EXPECT_EQ(dir.read("private"), "another user's file");
    EXPECT_PRED2(contains, fake.console_output,
                 "The error log " + dir.file("quorvel.er1") +
                     " can't be written: it is a symbolic link or no regular file, which is not followed\r\n");
}

} // namespace
} // namespace quorvel
