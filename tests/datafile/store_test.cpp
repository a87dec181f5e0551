// The record store: a new file byte by byte, opening damaged or missing
// files, the checks before a write, allocation from the free list and the
// end of the file, the type lists, and damaged links that must end the
// program rather than crash, hang or write past the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data_file_fixture.h"
#include "datafile/store.h"
#include "players/player_records.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

// Reads a value at a raw byte offset, so the layout of a new file is checked without the record
// structs, which would hide a shifted field by shifting with it. The bytes are copied because the
// offset need not be aligned for T; offset plus the size of T must lie within the string.
template <class T>
T value_at(const std::string& bytes, std::size_t offset) {
    T value {};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Follows next_record from the list head to the closing 0. The limit of 100 keeps a looping list
// from hanging the test; such a list comes back with 100 entries and fails the comparison.
std::vector<int> forward_list(const std::string& file, int type) {
    std::vector<int> order;
    auto header = record_at<HeaderRecord>(file, 0);
    for (int n = header.list_head[type]; n != 0 && order.size() < 100; n = record_at<AnyRecord>(file, n).next_record)
        order.push_back(n);
    return order;
}

// Follows prev_record from the tail and inserts each number in front, so an intact list gives the
// same vector as forward_list. Tests compare both, because a release or an append that repairs one
// direction alone would pass a check of the other.
std::vector<int> backward_list(const std::string& file, int type) {
    std::vector<int> order;
    auto header = record_at<HeaderRecord>(file, 0);
    for (int n = header.list_tail[type]; n != 0 && order.size() < 100; n = record_at<AnyRecord>(file, n).prev_record)
        order.insert(order.begin(), n);
    return order;
}

using Store = DataFileTest;

// The offsets and sizes below are the file format itself. A change that moves a field or alters a
// default shows up here, and existing data files would no longer match it.
TEST_F(Store, AMissingFileIsCreatedWithTheDefaultsInOneRecord) {
    fake.wall = 1766400000;
    fake.polls_per_second = 1234567;
    // A result of -1 means that the operation returned normally; any other value is the code with
    // which it ended the program.
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);

    const std::string file = data_file();
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(value_at<std::int16_t>(file, 0), 0);
    EXPECT_EQ(value_at<std::int16_t>(file, 2), 0);
    EXPECT_EQ(value_at<std::int16_t>(file, 4), 0);
    EXPECT_EQ(value_at<std::int16_t>(file, 6), 0);
    EXPECT_EQ(value_at<std::uint32_t>(file, 8), 1766400000u);
    // These are fifteen 16-bit fields, from offset 12 up to 40, just before the first default that
    // is not 0.
    for (std::size_t offset = 12; offset < 42; offset += 2)
        EXPECT_EQ(value_at<std::int16_t>(file, offset), 0) << offset;
    EXPECT_EQ(value_at<std::int16_t>(file, 42), 30);
    EXPECT_EQ(value_at<std::int16_t>(file, 44), 5);
    EXPECT_EQ(value_at<std::int16_t>(file, 46), 5);
    EXPECT_EQ(value_at<std::int16_t>(file, 48), 7);
    for (std::size_t offset : {50u, 52u, 54u}) EXPECT_EQ(value_at<std::int16_t>(file, offset), 0) << offset;
    // The clock value stands in the header twice, at offsets 8 and 56, and both come from the same
    // fake time.
    EXPECT_EQ(value_at<std::uint32_t>(file, 56), 1766400000u);
    EXPECT_EQ(value_at<std::uint32_t>(file, 60), 1234567u);
    EXPECT_EQ(value_at<std::int16_t>(file, 64), 15);
    for (std::size_t offset : {66u, 68u, 70u}) EXPECT_EQ(value_at<std::int16_t>(file, offset), 0) << offset;
    // 72 bytes of fields and 56 of filler make up the 128 bytes of a record.
    EXPECT_EQ(file.substr(72), std::string(56, 'H'));
    // The header held in memory must match the file byte for byte, since a later header write is
    // refused when its bytes differ from what the store holds.
    EXPECT_EQ(bytes_of(visit_store().header()), file);

    // Nothing is left beside the data file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string> {"QUORVEL.DAT"});
}

TEST_F(Store, ANewFileAppearsOnlyOnceItsHeaderIsWritten) {
    // Starting with true makes the test fail as well when the hook is not called at all.
    bool seen_early = true;
    // The hook runs while the clock polls are being measured for the new header, that is, before
    // the header is complete. A data file visible at that moment could be opened by another copy
    // and found short.
    fake.on_clock_polls = [&] { seen_early = dir.exists("QUORVEL.DAT"); };
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
    EXPECT_FALSE(seen_early);
    EXPECT_EQ(data_file().size(), 128u);
}

// The other copy's file appears between the check for an existing file and the moment ours would
// be put in place. Creating must then give way: overwriting would throw away whatever the other
// copy had already stored.
TEST_F(Store, AFileMadeMeanwhileByAnotherCopyIsTheOneUsed) {
    HeaderRecord theirs = default_header();
    theirs.daily_minutes = 45;
    fake.on_clock_polls = [&] { dir.write("QUORVEL.DAT", bytes_of(theirs)); };
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
    // The value 45 must also reach the header in memory; keeping our own defaults there would make
    // the next header write disagree with the file.
    EXPECT_EQ(visit_store().header().daily_minutes, 45);
    EXPECT_EQ(data_file(), bytes_of(theirs));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

// A missing file is created, but one that exists and can't be used is an error: 0 bytes and 100
// bytes are both less than the 128 of a header. Replacing such a file with a new one would wipe
// out data that might still be recovered.
TEST_F(Store, OpeningFindsTheFileOrEndsTheProgram) {
    struct Case {
        const char* what;
        std::string name;  // the file to put into the directory, "" for none
        std::string bytes; // its content
        int exit_code;
        std::string console;
    };
    HeaderRecord wrong_number = default_header();
    // The header is record 0 and has to say so; any other number means that the file is damaged or
    // not a data file.
    wrong_number.record_number = 3;
    const Case cases[] = {
        {"an existing file in another letter case", "quorvel.dat", bytes_of(default_header()), -1, ""},
        {"an empty file", "QUORVEL.DAT", "", 1, shown("Error reading data file")},
        {"a file shorter than one record", "QUORVEL.DAT", std::string(100, 'H'), 1, shown("Error reading data file")},
        {"a header with another number", "QUORVEL.DAT", bytes_of(wrong_number), 1,
         shown("Incorrect read, number in record is incorrect, aborting . . .")},
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        // The data file is looked for in the directory of the program path. The path is set after
        // the reset, which starts the visit afresh for each case.
        visit.program_path = here.file("quorvel");
        fake.console_output.clear();
        if (!c.name.empty()) here.write(c.name, c.bytes);
        EXPECT_EQ(run([] { door::open_visit_store(); }), c.exit_code) << c.what;
        if (!c.console.empty()) {
            EXPECT_PRED2(contains, fake.console_output, c.console) << c.what;
        }
        EXPECT_EQ(here.read(c.name), c.bytes) << c.what << ": the file is left as it was";
        // With quorvel.dat present, a second file in capitals would split the players between two
        // files, so the search for the name has to ignore letter case.
        EXPECT_FALSE(here.exists("QUORVEL.DAT") && c.name != "QUORVEL.DAT") << c.what << ": no second file";
        // The store is closed before the case's directory goes out of scope, and so that the next
        // case opens its own file.
        visit_store().close();
    }
}

// Exit code 255 stands for a file that could be neither opened nor made, unlike the 1 for a file
// that was opened but is damaged.
TEST_F(Store, AFileThatCanBeNeitherOpenedNorCreatedEndsWith255) {
    struct Case {
        const char* what;
        std::string program_path;
        std::string message;
    };
    // A directory takes the data file's name, so opening it for reading and writing fails with the
    // system's own reason, and nothing can be created in its place.
    std::filesystem::create_directory(dir.file("QUORVEL.DAT"));
    const Case cases[] = {
        {"a missing program directory", dir.file("absent/quorvel"), "Data file can't be created!\r\n"},
        // There, but not to be opened: the file and the system's reason are named.
        {"a data file that is a directory", dir.file("quorvel"),
         "Data file " + dir.file("QUORVEL.DAT") + " can't be opened for reading and writing: Is a directory\r\n"},
    };
    for (const auto& c : cases) {
        fake.console_output.clear();
        visit.program_path = c.program_path;
        EXPECT_EQ(run([] { door::open_visit_store(); }), 255) << c.what;
        EXPECT_PRED2(starts_with, fake.console_output, c.message) << c.what;
        EXPECT_FALSE(visit_store().is_open());
    }
}

// Both kinds of link are tried: one to an existing, valid data file and one to a name that does
// not exist. The first must not be opened, although its content would pass every check, and the
// second must not cause its target to be created.
TEST_F(Store, ALinkInPlaceOfTheDataFileIsNamedAndNotFollowed) {
    dir.write("private", bytes_of(default_header()));
    for (const std::string& target : {dir.file("private"), dir.file("absent")}) {
        // On the first pass there is nothing to remove; on the second this removes the link
        // itself, not the file it points to.
        std::filesystem::remove(dir.file("QUORVEL.DAT"));
        std::filesystem::create_symlink(target, dir.file("QUORVEL.DAT"));
        fake.console_output.clear();
        EXPECT_EQ(run([] { door::open_visit_store(); }), 255) << target;
        EXPECT_PRED2(starts_with, fake.console_output,
                     "Data file " + dir.file("QUORVEL.DAT") +
                         " can't be opened for reading and writing: it is a symbolic link or no regular file, which "
                         "is not followed\r\n")
            << target;
        EXPECT_EQ(dir.read("private"), bytes_of(default_header())) << target;
        EXPECT_FALSE(dir.exists("absent")) << "nothing is made through the link";
        EXPECT_PRED2(contains, dir.read("quorvel.er1"),
                     dir.file("QUORVEL.DAT") + " is a symbolic link or no regular file: not followed, nothing written")
            << target;
    }
}

TEST_F(Store, AReadOnlyProgramDirectoryEndsWith255) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only directories";
    // Read and execute permission still allow the directory to be listed and searched, so the
    // failure comes from creating the file and not from looking for it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(run([] { door::open_visit_store(); }), 255);
    EXPECT_PRED2(starts_with, fake.console_output, "Data file can't be created!\r\n");
}

// A file of five records: the header and players 1 to 4.
FileBuilder five_records() {
    FileBuilder file;
    // The last record is number 4, which makes 5 the first number past the end: it can be appended
    // by a write but not read.
    for (int user = 1; user <= 4; ++user) file.add(make_player(user, "Player"));
    return file;
}

// Each write passes a series of checks, and a failing one ends the program with nothing written,
// the visit closed and a message shown. The cases change one thing at a time in an otherwise good
// record, so the message tells which check caught it.
TEST_F(Store, ReadsAndWritesAreCheckedInOrder) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures.
        void (*operation)();
        int exit_code;
        const char* message; // shown by fatal_error; "" when the operation returns
        bool logged;         // the failure went to the error log
    };
    // Static storage lets those lambdas use the buffer without capturing it. It is shared by the
    // cases, so each one fills it before changing a field.
    static AnyRecord buffer;
    const Case cases[] = {
        {"writing record 5 appends it",
         [] {
             buffer = record_at<AnyRecord>(bytes_of(make_player(5, "New")), 0);
             visit_store().write(5, buffer);
         },
         -1, "", false},
        {"writing record 6 starts beyond the end",
         [] {
             buffer = record_at<AnyRecord>(bytes_of(make_player(6, "New")), 0);
             // The file ends after record 4, so writing number 6 would leave a gap at 5 with no
             // valid record in it.
             visit_store().write(6, buffer);
         },
         1, "Seek past end of file, aborting . . .", true},
        {"a record that names itself as next",
         [] {
             visit_store().read(2, buffer);
             // A record linked to itself would trap every walk through its list, so both link
             // directions are checked before writing.
             buffer.next_record = 2;
             visit_store().write(2, buffer);
         },
         1, "Record points to itself, aborting . . .", true},
        {"a record that names itself as previous",
         [] {
             visit_store().read(3, buffer);
             buffer.prev_record = 3;
             visit_store().write(3, buffer);
         },
         1, "Record points to itself, aborting . . .", true},
        {"the header from another buffer",
         [] {
             HeaderRecord other = visit_store().header();
             // One changed field is enough for a refusal. Header changes have to be made in the
             // store's own header, or it would no longer match the file.
             other.keep_days = 9;
             visit_store().write(0, other);
         },
         1, "Cannot write invalid file header, aborting . . .", true},
        {"the header from an exact copy",
         [] {
             HeaderRecord copy = visit_store().header();
             // An unchanged copy at another address is accepted, so the check compares content and
             // not the buffer's address.
             visit_store().write(0, copy);
         },
         -1, "", false},
        {"a player whose last filler byte is wrong",
         [] {
             PlayerRecord player;
             visit_store().read(1, player);
             // A single wrong byte at the very end is caught, which shows that the filler is
             // compared over its full length.
             player.filler[6] = 'Q';
             visit_store().write(1, player);
         },
         1, "Filler incorrect in record, aborting . . .", true},
        {"a move record, whatever its last bytes",
         [] {
             MoveRecord moves = make_moves();
             // Move entries fill the end of a move record, so there is no filler to compare and
             // any bytes must be accepted.
             std::memset(moves.move_entries, 0xEE, sizeof moves.move_entries);
             visit_store().write(1, moves);
         },
         -1, "", false},
        {"a record of no known type",
         [] {
             visit_store().read(1, buffer);
             // With an unknown type there is no filler to expect, and the write is refused with
             // the same message as for wrong filler.
             buffer.record_type = 9;
             visit_store().write(1, buffer);
         },
         1, "Filler incorrect in record, aborting . . .", true},
        {"reading record n of a file of n records", [] { visit_store().read(5, buffer); }, 1, "Error reading data file",
         false},
        {"reading a record before the start", [] { visit_store().read(-3, buffer); }, 1, "Error reading data file", false},
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        here.write("QUORVEL.DAT", five_records().bytes());
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
        fake.console_output.clear();
        // The snapshot is taken after opening, so the comparison below covers the operation alone.
        const std::string before = stored_data(here);

        EXPECT_EQ(run(c.operation), c.exit_code) << c.what;
        // For an operation that returns, the exit code is all that is checked here; the file may
        // well have changed.
        if (c.exit_code == -1) continue;
        EXPECT_PRED2(contains, fake.console_output, shown(c.message)) << c.what;
        EXPECT_EQ(stored_data(here), before) << c.what << ": nothing was written";
        // The two failed reads leave no error log, while the refused writes do.
        EXPECT_EQ(here.exists("quorvel.er1"), c.logged) << c.what;
        EXPECT_FALSE(visit_store().is_open()) << c.what << ": the visit was closed";
    }
}

// Five records grow to six, 768 bytes. Record 5 starts at byte 640, exactly the old end of the
// file, which is the one place past the last record where a write is allowed.
TEST_F(Store, WritingTheRecordJustPastTheEndGrowsTheFile) {
    open(five_records());
    PlayerRecord player = make_player(5, "New");
    EXPECT_EQ(visit_store().write(5, player), 5);
    EXPECT_EQ(data_file().size(), 6u * 128);
    EXPECT_EQ(record_at<PlayerRecord>(data_file(), 5).record_number, 5);
}

// An added record is linked behind the old tail of its type, and three places must agree
// afterwards: the old tail's next link, the new record's previous link and the header's tail.
TEST_F(Store, AddedRecordsGoToTheTailOfTheirList) {
    open(FileBuilder {});
    fake.wall = 1766400100;
    PlayerRecord first = make_player(1, "First");
    EXPECT_EQ(visit_store().add(first), 1);
    std::string file = data_file();
    auto stored = record_at<PlayerRecord>(file, 1);
    EXPECT_EQ(stored.next_record, 0);
    EXPECT_EQ(stored.prev_record, 0);
    // Adding stamps the record with the current time; in a player the stamp is the last_on field.
    EXPECT_EQ(stored.last_on, 1766400100u);
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).list_head[type_player], 1);
    EXPECT_EQ(record_at<HeaderRecord>(file, 0).list_tail[type_player], 1);

    // A game between the two players separates file order from list order: the players are linked
    // 1 to 3 across record 2, which belongs to another list.
    GameRecord game = make_game(1);
    EXPECT_EQ(visit_store().add(game), 2);
    PlayerRecord second = make_player(2, "Second");
    EXPECT_EQ(visit_store().add(second), 3);
    EXPECT_EQ(second.record_number, 3) << "the caller's buffer carries the number";
    file = data_file();
    EXPECT_EQ(forward_list(file, type_player), (std::vector<int> {1, 3}));
    EXPECT_EQ(backward_list(file, type_player), (std::vector<int> {1, 3}));
    EXPECT_EQ(forward_list(file, type_game), (std::vector<int> {2}));
    // Adding changes list heads and tails, so the header in memory and the one in the file must
    // have been updated together.
    EXPECT_EQ(bytes_of(visit_store().header()), file.substr(0, 128));
}

// The free list is a queue: released records join at the tail and allocation takes the head. The
// file grows once the queue is empty.
TEST_F(Store, ReleasedRecordsAreReusedOldestFirstBeforeTheFileGrows) {
    FileBuilder file;
    for (int i = 1; i <= 8; ++i) file.add(make_player(i, "Player"));
    // The same bytes are read back below as stamp_time, since a player's last_on lies where a free
    // record has its stamp.
    file.at<PlayerRecord>(7).last_on = 1711111111;
    open(file);

    // Record 7 is released before 3, so that the expected order 7, 3 can't be mistaken for an
    // order by record number.
    visit_store().free(7);
    visit_store().free(3);
    std::string bytes = data_file();
    auto released = record_at<FreeRecord>(bytes, 3);
    EXPECT_EQ(released.record_type, type_free);
    // Twelve bytes of number, type, links and stamp come before the filler, and 116 bytes of F
    // complete the 128, so nothing of the player's name or game counts is left.
    EXPECT_EQ(std::string(released.filler, 116), std::string(116, 'F'));
    EXPECT_EQ(record_at<FreeRecord>(bytes, 7).stamp_time, 1711111111u) << "a released record keeps its stamp";
    EXPECT_EQ(forward_list(bytes, type_free), (std::vector<int> {7, 3}));
    EXPECT_EQ(backward_list(bytes, type_free), (std::vector<int> {7, 3}));
    EXPECT_EQ(forward_list(bytes, type_player), (std::vector<int> {1, 2, 4, 5, 6, 8}));
    EXPECT_EQ(backward_list(bytes, type_player), (std::vector<int> {1, 2, 4, 5, 6, 8}));

    std::vector<int> allocated;
    for (int i = 0; i < 3; ++i) {
        NoteRecord note = make_note(1, 0, "hello");
        allocated.push_back(visit_store().add(note));
    }
    // The first two notes use up the released records; the third gets 9, the number just past the
    // eight players, and the file becomes ten records long.
    EXPECT_EQ(allocated, (std::vector<int> {7, 3, 9}));
    bytes = data_file();
    EXPECT_EQ(bytes.size(), 10u * 128);
    EXPECT_EQ(forward_list(bytes, type_free), std::vector<int> {});
    EXPECT_EQ(forward_list(bytes, type_note), (std::vector<int> {7, 3, 9}));
    EXPECT_EQ(backward_list(bytes, type_note), (std::vector<int> {7, 3, 9}));
}

// Releasing has to repair the neighbours on both sides, or the header's head or tail when there is
// no neighbour. Each case covers one position, and the lists are read in both directions
// afterwards.
TEST_F(Store, ReleasingUnlinksFromAnyPlaceInTheList) {
    struct Case {
        std::vector<int> released;
        std::vector<int> players_left;
    };
    const Case cases[] = {
        {{1}, {2, 3}},       // the head
        {{2}, {1, 3}},       // the middle
        {{3}, {1, 2}},       // the tail
        {{1, 2, 3}, {}},     // down to an empty list
        {{2, 2}, {1, 3}},    // a record released twice
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        FileBuilder file;
        for (int i = 1; i <= 3; ++i) file.add(make_player(i, "Player"));
        here.write("QUORVEL.DAT", file.bytes());
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
        std::string after_first;
        for (int n : c.released) {
            visit_store().free(n);
            // The snapshot is taken once, after the first release; for {2, 2} it is the state that
            // the second release must leave alone.
            if (after_first.empty()) after_first = stored_data(here);
        }
        const std::string bytes = stored_data(here);
        const std::string label = ::testing::PrintToString(c.released);
        EXPECT_EQ(forward_list(bytes, type_player), c.players_left) << label;
        EXPECT_EQ(backward_list(bytes, type_player), c.players_left) << label;
        if (c.players_left.empty()) {
            // An emptied list needs both ends at 0, or the next record added would be linked
            // behind one that is no longer in the list.
            EXPECT_EQ(visit_store().header().list_head[type_player], 0);
            EXPECT_EQ(visit_store().header().list_tail[type_player], 0);
        }
        // Linking a free record into the free list again would make it its own neighbour and
        // damage the list, so a repeated release has to be recognised by the record's type and
        // ignored.
        if (c.released.size() == 2 && c.released[0] == c.released[1]) {
            EXPECT_EQ(bytes, after_first) << "releasing a free record changes nothing";
        }
        visit_store().close();
    }
}

// Record numbers are signed 16-bit values. With 32767 records, header included, the highest number
// is 32766 and one more fits; with 32768 the next would be 32768, which would turn negative in the
// links.
TEST_F(Store, TheRecordAfterNumber32767IsRefused) {
    struct Case {
        int records;     // in the file, the header included
        int exit_code;
    };
    for (const Case c : {Case {32767, -1}, Case {32768, 1}}) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        here.write("QUORVEL.DAT", bytes_of(default_header()));
        // The file is stretched to about 4 MB without building any records. The zero bytes behind
        // the header do no harm, because its lists are empty and no link leads to them.
        std::filesystem::resize_file(here.file("QUORVEL.DAT"), static_cast<std::uintmax_t>(c.records) * 128);
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
        fake.console_output.clear();
        // The number is kept outside the lambda because run returns the exit code and not the
        // record number.
        int number = 0;
        EXPECT_EQ(run([&] {
                      PlayerRecord player = make_player(1, "Last");
                      number = visit_store().add(player);
                  }),
                  c.exit_code)
            << c.records;
        if (c.exit_code == -1) {
            EXPECT_EQ(number, 32767);
        } else {
            EXPECT_PRED2(contains, fake.console_output, shown("too many records, aborting . . ."));
        }
        // Both cases end with 32768 records, 4194304 bytes: the first grew by one, the second was
        // refused at that size.
        const int records_after = c.records + (c.exit_code == -1 ? 1 : 0);
        EXPECT_EQ(stored_data(here).size(), records_after * 128u);
        visit_store().close();
    }
}

// Links come from the file and can't be relied on, so each must be checked when it is followed.
// The cases break one link or type in a file with player 1, free record 2 and player 3, then run
// the operation that meets it.
TEST_F(Store, DamagedLinksEndTheProgramWithoutWritingPastTheEnd) {
    struct Case {
        const char* what;
        void (*damage)(FileBuilder&);
        void (*operation)();
        const char* message;
    };
    const Case cases[] = {
        {"a free list whose head points at itself",
         [](FileBuilder& f) {
             // Adding a player takes record 2 from the free list and would make its successor the
             // new head, which is record 2 again, handed out a second time.
             f.at<FreeRecord>(2).next_record = 2;
         },
         [] {
             PlayerRecord p = make_player(9, "New");
             visit_store().add(p);
         },
         "Record points to itself, aborting . . ."},
        {"a free list that leads out of the file",
         [](FileBuilder& f) { f.at<FreeRecord>(2).next_record = 400; },
         [] {
             PlayerRecord p = make_player(9, "New");
             visit_store().add(p);
         },
         "Error reading data file"},
        {"a list tail that names a record out of the file",
         [](FileBuilder& f) { f.header.list_tail[type_player] = 77; },
         [] {
             PlayerRecord p = make_player(9, "New");
             visit_store().add(p);
         },
         "Error reading data file"},
        {"a record whose successor lies out of the file",
         [](FileBuilder& f) { f.at<PlayerRecord>(1).next_record = -5; },
         [] { visit_store().free(1); },
         "Error reading data file"},
        {"a middle record that names the header as its predecessor",
         [](FileBuilder& f) {
             // Record 1 has 0 as its previous link, which is right only for the head. With the
             // head moved to 3, releasing it treats record 0 as its predecessor, and the check on
             // header writes stops the link from being written over the header.
             f.header.list_head[type_player] = 3;
         },
         [] { visit_store().free(1); },
         "Cannot write invalid file header, aborting . . ."},
        {"a record of no list type",
         [](FileBuilder& f) { f.at<AnyRecord>(3).record_type = 0; },
         [] { visit_store().free(3); },
         "Filler incorrect in record, aborting . . ."},
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        FileBuilder file;
        file.add(make_player(1, "One"));
        file.add(make_free());
        file.add(make_player(3, "Three"));
        // The damage is done last, because the records it reaches into must already be in the
        // builder.
        c.damage(file);
        here.write("QUORVEL.DAT", file.bytes());
        // Opening succeeds in spite of the damage, since it checks the header and does not walk
        // the lists.
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1) << c.what;
        fake.console_output.clear();
        EXPECT_EQ(run(c.operation), 1) << c.what;
        EXPECT_PRED2(contains, fake.console_output, shown(c.message)) << c.what;
        // Just the length is checked, not the content: four records are there from the start, and
        // no damaged link may make the file longer.
        EXPECT_LE(std::filesystem::file_size(here.file("QUORVEL.DAT")), 4u * 128) << c.what;
    }
}

// The caller's record is a copy in memory, so a write through another buffer leaves it out of date
// until it is reloaded. Writing the old copy back without reloading would undo the 12 games won.
TEST_F(Store, TheCallersRecordIsReadAgainFromTheFile) {
    FileBuilder file;
    file.add(make_player(1, "One"));
    file.add(make_player(2, "Two"));
    open(file);
    visit_store().read(2, visit.caller_record);
    PlayerRecord other;
    visit_store().read(2, other);
    other.games_won = 12;
    visit_store().write(2, other);
    players::reload_caller_record();
    EXPECT_EQ(visit.caller_record.games_won, 12);
}

// Closing an already closed store returns 0 too, so the paths that end a visit need not know
// whether it was closed before.
TEST_F(Store, ClosingReleasesTheFileAndMayBeRepeated) {
    open(FileBuilder {});
    EXPECT_EQ(visit_store().close(), 0);
    EXPECT_FALSE(visit_store().is_open());
    EXPECT_EQ(visit_store().close(), 0);
}

} // namespace
} // namespace quorvel
