// Reads served from blocks of the file: whatever mix of reads, writes and
// ends of actions a visit makes, every read gives what the visit last wrote,
// at block edges, past the blocks the cache keeps, and where the file grows;
// and a file opened again is read as it now is.
#include <gtest/gtest.h>

#include <random>

#include "data_file_fixture.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

using RecordCache = DataFileTest;

// A file of `count` note lines after the header, each saying its number.
FileBuilder numbered_notes(int count) {
    FileBuilder file;
    for (int i = 1; i <= count; ++i) file.add(make_note(0, 0, ("line " + std::to_string(i)).c_str()));
    return file;
}

std::string text_of(const NoteRecord& note) { return note.text; }

TEST_F(RecordCache, EveryReadGivesWhatTheFileHoldsAfterAnyMixOfReadsAndWrites) {
    constexpr int k_records = 3000; // far more blocks than are kept
    const FileBuilder file = numbered_notes(k_records);
    open(file);
    std::string expected = file.bytes(); // what the file holds, written alongside
    auto expected_record = [&](int n) { return expected.substr(static_cast<std::size_t>(n) * k_record_size, k_record_size); };
    std::mt19937 random(18);
    // Mostly near one another, as a walk reads, with jumps across the file.
    std::uniform_int_distribution<int> anywhere(1, k_records);
    std::uniform_int_distribution<int> near(-300, 300);
    int at = 1;
    for (int step = 0; step < 20000; ++step) {
        at = step % 7 == 0 ? anywhere(random) : std::clamp(at + near(random), 1, k_records);
        NoteRecord note;
        ASSERT_EQ(run([&] { visit_store().read(at, note); }), -1) << "step " << step;
        ASSERT_EQ(bytes_of(note), expected_record(at)) << "record " << at << " at step " << step;
        if (step % 5 == 0) {
            std::snprintf(note.text, sizeof note.text, "changed at step %d", step);
            ASSERT_EQ(run([&] { visit_store().write(at, note); }), -1);
            expected.replace(static_cast<std::size_t>(at) * k_record_size, k_record_size, bytes_of(note));
        }
        if (step % 35 == 0) {
            ASSERT_EQ(run([] { visit_store().commit(); }), -1); // the writes so far reach the file
        }
    }
    ASSERT_EQ(run([] { visit_store().commit(); }), -1);
    EXPECT_EQ(data_file(), expected) << "every write reached the file";
}

TEST_F(RecordCache, AtTheEndOfTheFile) {
    struct Case {
        const char* what;
        int records;     // note lines after the header
        int read_first;  // a record read before, so that its block is held
    };
    const Case cases[] = {
        {"within the first block", 10, 5},
        {"the file ends at a block's last record", 255, 200},
        {"the file ends at a block's first record", 256, 256},
        {"the next block not read yet", 300, 100},
    };
    for (const auto& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        fake.console_output.clear();
        here.write("QUORVEL.DAT", numbered_notes(c.records).bytes());
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1) << c.what;
        NoteRecord note;
        ASSERT_EQ(run([&] { visit_store().read(c.read_first, note); }), -1) << c.what;

        const int past_end = c.records + 1;
        NoteRecord added = make_note(0, 0, "added");
        ASSERT_EQ(run([&] { visit_store().add(added); }), -1) << c.what;
        ASSERT_EQ(run([] { visit_store().commit(); }), -1) << c.what;
        ASSERT_EQ(added.record_number, past_end) << c.what;
        NoteRecord back;
        ASSERT_EQ(run([&] { visit_store().read(past_end, back); }), -1) << c.what << ": the file grew by the record";
        EXPECT_EQ(bytes_of(back), here.read("QUORVEL.DAT").substr(static_cast<std::size_t>(past_end) * k_record_size))
            << c.what;
        ASSERT_EQ(run([&] { visit_store().read(c.records, back); }), -1) << c.what;
        EXPECT_EQ(back.next_record, past_end) << c.what << ": the old tail points to the new record";

        EXPECT_EQ(run([&] { visit_store().read(past_end + 1, note); }), 1) << c.what << ": no record past the end";
        EXPECT_PRED2(contains, fake.console_output, shown("Error reading data file")) << c.what;
        visit_store().close();
    }
}

TEST_F(RecordCache, AFileOpenedAgainIsReadAsItIsNow) {
    for (Access access : {Access::visit, Access::notices}) {
        open(numbered_notes(20));
        NoteRecord note;
        ASSERT_EQ(run([&] { visit_store().read(7, note); }), -1);
        EXPECT_EQ(text_of(note), "line 7");
        visit_store().close();

        // Another visit changed record 7 meanwhile.
        FileBuilder changed = numbered_notes(20);
        std::strcpy(changed.at<NoteRecord>(7).text, "changed elsewhere");
        dir.write("QUORVEL.DAT", changed.bytes());
        ASSERT_EQ(run([&] { door::open_visit_store(access); }), -1);
        ASSERT_EQ(run([&] { visit_store().read(7, note); }), -1);
        EXPECT_EQ(text_of(note), "changed elsewhere") << (access == Access::visit ? "visit" : "notices");
        visit_store().close();
    }
}

} // namespace
} // namespace quorvel
