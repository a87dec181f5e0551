// The action and its journal: what the file holds while an action is under
// way and once it has ended, the journal a start finds beside the file and
// what it does with each kind, a journal that cannot be written, and the
// temporary files that killed copies leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/visit_stop.h"
#include "data_file_fixture.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "support/file_check.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

// Three players; the tests change the second.
FileBuilder three_players() {
    // With the header as record 0, these make records 1 to 3, so the file is 4 * 128 = 512 bytes
    // long. The journals built below carry that 512 as the length to go back to.
    FileBuilder file;
    file.add(make_player(1, "Ann"));
    file.add(make_player(2, "Bob"));
    file.add(make_player(3, "Cid"));
    return file;
}

// Record n starts at byte n * 128 and record 0 is the header, so n = 2 gives bytes 256 to 383. A
// start beyond the end of the string makes substr throw, so n must lie within the file.
std::string record_bytes(const std::string& file, int n) { return file.substr(static_cast<std::size_t>(n) * 128, 128); }

class Journal : public DataFileTest {
protected:
    // A log that was never created reads as "", so a test that expects "" accepts a missing log
    // and an empty one alike.
    std::string log() const { return dir.exists("quorvel.er1") ? dir.read("quorvel.er1") : ""; }
};

TEST_F(Journal, AnActionReachesTheFileWhenItEndsAndTheJournalGoesWithTheVisit) {
    const FileBuilder file = three_players();
    open(file);
    PlayerRecord bob;
    visit_store().read(2, bob);
    bob.games_won = 7;
    visit_store().write(2, bob);
    PlayerRecord dan = make_player(4, "Dan");
    // The file holds records 0 to 3, so the new one takes number 4, given out while the action is
    // still pending.
    EXPECT_EQ(visit_store().add(dan), 4);

    EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes()) << "nothing reaches the file before the action ends";
    PlayerRecord again;
    visit_store().read(2, again);
    EXPECT_EQ(again.games_won, 7) << "but the action reads what it wrote";
    // The count takes in the header and the pending record: 1 + 3 + 1 = 5, while the file on disk
    // still has 4.
    EXPECT_EQ(visit_store().record_count(), 5);

    visit_store().commit();
    const std::string after = dir.read("QUORVEL.DAT");
    EXPECT_EQ(after.size(), 5u * 128);
    EXPECT_EQ(record_at<PlayerRecord>(after, 2).games_won, 7);
    EXPECT_TRUE(file_problems(after).empty());
    // The commit leaves the journal beside the file until the close. Its cleared header is what
    // keeps a later start from undoing an action that stood; the start test below covers that with
    // its own cleared journal.
    EXPECT_EQ(journal_kind(dir.read("quorvel.jnl"), after), JournalKind::spent) << "its header is cleared";

    visit_store().close();
    EXPECT_FALSE(dir.exists("quorvel.jnl"));
    EXPECT_EQ(log(), "");
}

TEST_F(Journal, RecordsWrittenBackAsTheyAreMakeNoJournal) {
    const FileBuilder file = three_players();
    open(file);
    PlayerRecord bob;
    visit_store().read(2, bob);
    visit_store().write(2, bob); // as a start writes the caller's record
    // The written record equals what the file already holds, so this commit has nothing to save
    // and must not create a journal at all.
    visit_store().commit();
    EXPECT_FALSE(dir.exists("quorvel.jnl"));
    EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes());

    // Among changed records, an unchanged one is simply left out.
    PlayerRecord ann;
    visit_store().read(1, ann);
    visit_store().write(1, ann);
    bob.games_won = 7;
    visit_store().write(2, bob);
    visit_store().commit();
    const std::string after = dir.read("QUORVEL.DAT");
    EXPECT_EQ(record_at<PlayerRecord>(after, 2).games_won, 7);
    EXPECT_EQ(record_bytes(after, 1), record_bytes(file.bytes(), 1));
    // The visit is still open here, so the journal has not been removed yet. That makes its
    // presence a sign that this commit used it, in contrast to the first one.
    EXPECT_TRUE(dir.exists("quorvel.jnl")) << "a real change goes through the journal";
}

TEST_F(Journal, AStartDealsWithEachKindOfJournal) {
    const FileBuilder file = three_players();
    const std::string before = file.bytes();
    // The file as an action left it half done: Bob changed, Dan appended.
    std::string half = before;
    PlayerRecord bob = record_at<PlayerRecord>(before, 2);
    bob.games_won = 9;
    // Byte 256 is 2 * 128, the start of Bob's record.
    half.replace(256, 128, bytes_of(bob));
    PlayerRecord dan = make_player(4, "Dan");
    // The record is appended as raw bytes and not through add(), so its number has to be set by
    // hand. The half-done file is then 5 * 128 = 640 bytes long.
    dan.record_number = 4;
    half += bytes_of(dan);
    // The journal saves Bob's old record and the old length. Rolling back needs both: the record
    // undoes the change to Bob, and cutting the file from 640 to 512 bytes takes Dan away again.
    const std::string hot = hot_journal(before, {{2, record_bytes(before, 2)}}, 512);

    std::string torn = hot;
    torn.resize(hot.size() - 10);
    std::string flipped = hot;
    // One bit changes and the length stays right, so the checksum has to catch this one.
    flipped[100] ^= 1;
    std::string cleared = hot;
    // This is the state after an action that stood: the 64 bytes at the front are zero while the
    // saved record behind them is still intact. A start that looked at the saved record alone
    // would wrongly undo the action.
    std::fill(cleared.begin(), cleared.begin() + 64, '\0');
    HeaderRecord other_header = file.header;
    // The file name in this journal still matches, but the header it was made from differs by one
    // in its stamp. The name alone must not be enough to apply a journal.
    other_header.stamp_time += 1;
    const std::string of_another_file = hot_journal(bytes_of(other_header), {{2, record_bytes(before, 2)}}, 512);

    struct Case {
        const char* what;
        std::string data; // the file the start finds
        std::string journal;
        // -1 means that the call under run() came back normally; any other value is the code with
        // which the visit was stopped.
        int exit_code;
        std::string data_after;
        bool journal_kept;
        // A text here has to appear somewhere in the log, so part of a message will do. An empty
        // one is stricter: the log must then be missing or empty.
        std::string logged; // "" for nothing
        bool kept_aside = false; // as quorvel.jnl.rejected
    };
    const std::string saved = record_bytes(before, 2);
    // The journals refused as incomplete or foreign sit beside an unchanged file, which must come
    // through byte for byte. The newer version's journal sits beside the half-done file: the start
    // can neither roll it back nor go on, so it stops with 1 and keeps both as they are.
    const std::vector<Case> cases = {
        {"a hot journal", half, hot, -1, before, false,
         "An interrupted action was rolled back: 1 saved record put back, the file 512 bytes long"},
        {"an empty journal", before, "", -1, before, false,
         "quorvel.jnl was never completed, so the data file was not touched: removed"},
        {"a journal cut short", before, torn, -1, before, false, "never completed"},
        {"a journal whose checksum fails", before, flipped, -1, before, false, "never completed"},
        {"a journal whose action stood", half, cleared, -1, half, false, ""},
        {"a journal named for another file", before, hot_journal(before, {{2, saved}}, 512, "OTHER.DAT"), -1, before,
         false, "quorvel.jnl belongs to another data file: removed, not applied"},
        {"a journal of another file of the same name", before, of_another_file, -1, before, false,
         "belongs to another data file"},
        {"a journal holding a record past the end", before, hot_journal(before, {{9, saved}}, 512), -1, before, false,
         "quorvel.jnl names record 9, past the end of the data file: removed, not applied"},
        {"a journal of a newer version", half, hot_journal(before, {{2, saved}}, 512, "QUORVEL.DAT", datafile::k_journal_version + 1), 1, half, true,
         "quorvel.jnl was written by a newer version of Quorvel: left alone"},
        // Crafted: a checksum that holds, a length no data file can have.
        {"a journal claiming a file of 1 GiB", before, hot_journal(before, {{2, saved}}, 1LL << 30), -1, before, false,
         "quorvel.jnl claims a data file of 1073741824 bytes, more than one can hold (32768 records): not applied, "
         "kept as ",
         true},
        {"a journal claiming a file of 1 TiB", before, hot_journal(before, {{2, saved}}, 1LL << 40), -1, before, false,
         "claims a data file of 1099511627776 bytes", true},
        {"a journal claiming a negative length", before, hot_journal(before, {{2, saved}}, -128), -1, before, false,
         "claims a data file of -128 bytes", true},
        {"a journal naming record 40000", before, hot_journal(before, {{40000, saved}}, 512), -1, before, false,
         "names record 40000, past the end"},
    };
    for (const Case& c : cases) {
        TempDir here;
        // Each case gets its own folder and a fresh visit, so that neither an open store nor a log
        // from the case before can affect it.
        reset_visit();
        visit.program_path = here.file("quorvel");
        here.write("QUORVEL.DAT", c.data);
        here.write("quorvel.jnl", c.journal);
        // The newer-version case searches this output, so text from an earlier case must not be
        // left in it.
        fake.console_output.clear();
        EXPECT_EQ(run([] { door::open_visit_store(); }), c.exit_code) << c.what;
        EXPECT_EQ(here.read("QUORVEL.DAT"), c.data_after) << c.what;
        EXPECT_EQ(here.exists("quorvel.jnl"), c.journal_kept) << c.what;
        EXPECT_EQ(here.exists("quorvel.jnl.rejected"), c.kept_aside) << c.what;
        if (c.kept_aside) {
            // The journal set aside must be the whole original, byte for byte, and not a cleared
            // or shortened one.
            EXPECT_EQ(here.read("quorvel.jnl.rejected"), c.journal) << c.what;
        }
        const std::string logged = here.exists("quorvel.er1") ? here.read("quorvel.er1") : "";
        if (c.logged.empty()) {
            EXPECT_EQ(logged, "") << c.what;
        } else {
            EXPECT_PRED2(contains, logged, c.logged) << c.what;
        }
        if (c.exit_code == 1) {
            EXPECT_PRED2(contains, fake.console_output, shown("quorvel.jnl was written by a newer version of Quorvel"));
        }
        // Closed while the folder of this case still exists, since the next round opens a store in
        // another one.
        visit_store().close();
    }
}

// The files that change with an action (the league's ledger): an action
// writes them as it stands and leaves them alone when it falls; a start
// after a kill before the action stood gives them what they held before it.
TEST_F(Journal, TheFilesOfAnActionStandAndFallWithIt) {
    const FileBuilder file = three_players();
    open(file);
    dir.write("quorvel.lgg", "before");
    PlayerRecord bob;
    visit_store().read(2, bob);
    bob.games_won = 5;
    {
        // While this object lives, the record and the ledger belong to one action. abandon() drops
        // both, and the end of the scope must not bring them back, so the ledger still reads
        // "before".
        datafile::Store::Action action(visit_store());
        visit_store().write(2, bob);
        visit_store().write_with_action("quorvel.lgg", "dropped");
        EXPECT_TRUE(visit_store().abandon());
    }
    EXPECT_EQ(dir.read("quorvel.lgg"), "before");
    // The abandoned action lost this write, but the local bob still has 5 games won, so it can be
    // written again as it is. No unit is open now, so the commit below ends the action itself.
    visit_store().write(2, bob);
    visit_store().write_with_action("quorvel.lgg", "after");
    visit_store().write_with_action("quorvel.lgx", "new");
    visit_store().commit();
    EXPECT_EQ(dir.read("quorvel.lgg"), "after");
    EXPECT_EQ(dir.read("quorvel.lgx"), "new");
    EXPECT_EQ(record_at<PlayerRecord>(dir.read("QUORVEL.DAT"), 2).games_won, 5);
    // Only what the journal's layout holds: a name in the folder, short enough.
    for (const char* name : {"../quorvel.lgg", "a-name-of-more-than-thirty-one-letters"})
        EXPECT_EQ(run([&] { visit_store().write_with_action(name, "x"); }), 1) << name;
    // The name is 38 characters long. Refusing it must also leave no file behind.
    EXPECT_FALSE(dir.exists("a-name-of-more-than-thirty-one-letters"));
    visit_store().close();

    const std::string before = file.bytes();
    std::string half = before;
    // Only Bob changes this time and nothing is appended, so the file has 512 bytes before and
    // after a rollback.
    half.replace(256, 128, bytes_of(bob));
    const std::string hot = hot_journal(before, {{2, record_bytes(before, 2)}}, 512);
    // The journal is taken by value, so the cut is made in a copy.
    const auto cut_short = [](std::string journal) {
        journal.resize(journal.size() - 3);
        return journal;
    };
    struct Case {
        const char* what;
        std::string journal;
        std::string data_after;
        // nullopt means that the file must not exist after the start, while "" means that it
        // exists and is empty. A journal saves the same difference: in the first case quorvel.lgx
        // had not existed, so rolling back removes it. In the second the journal does not name it,
        // so it stays "new".
        std::optional<std::string> ledger_after, other_after; // quorvel.lgg, quorvel.lgx
        std::string logged;
    };
    // A journal with one bad part is refused whole. In the last two cases the saved record of Bob
    // is sound, yet it is not put back either, so the data file stays half done and the ledger
    // stays "after".
    const std::vector<Case> cases = {
        {"a file that was there and one that was not",
         with_old_files(hot, {{"quorvel.lgg", "before"}, {"quorvel.lgx", std::nullopt}}), before, "before",
         std::nullopt,
         "1 saved record put back, the file 512 bytes long, and quorvel.lgg, quorvel.lgx as they were"},
        {"a file that was empty", with_old_files(hot, {{"quorvel.lgg", ""}}), before, "", "new",
         "the file 512 bytes long, and quorvel.lgg as it was"},
        // Crafted: a checksum that holds, a name outside the data's folder.
        {"a file named by a path", with_old_files(hot, {{"../quorvel.lgg", "before"}}), half, "after", "new",
         "never completed"},
        {"a journal cut short in its files", cut_short(with_old_files(hot, {{"quorvel.lgg", "before"}})), half,
         "after", "new", "never completed"},
    };
    for (const Case& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        // Every case begins as a kill would leave things: the data file and both other files
        // already hold what the action wrote.
        here.write("QUORVEL.DAT", half);
        here.write("quorvel.lgg", "after");
        here.write("quorvel.lgx", "new");
        here.write("quorvel.jnl", c.journal);
        EXPECT_EQ(run([] { door::open_visit_store(); }), -1) << c.what;
        EXPECT_EQ(here.read("QUORVEL.DAT"), c.data_after) << c.what;
        for (const auto& [name, after] : {std::pair {"quorvel.lgg", c.ledger_after}, std::pair {"quorvel.lgx", c.other_after}}) {
            EXPECT_EQ(here.exists(name), after.has_value()) << c.what << ": " << name;
            if (after) {
                EXPECT_EQ(here.read(name), *after) << c.what << ": " << name;
            }
        }
        EXPECT_FALSE(here.exists("quorvel.jnl")) << c.what;
        EXPECT_PRED2(contains, here.read("quorvel.er1"), c.logged) << c.what;
        visit_store().close();
    }
}

TEST_F(Journal, AStartNeverFollowsALinkInPlaceOfTheJournal) {
    const FileBuilder file = three_players();
    std::string half = file.bytes();
    PlayerRecord bob = record_at<PlayerRecord>(half, 2);
    bob.games_won = 9;
    half.replace(256, 128, bytes_of(bob));
    // The file is left half done on purpose. The journal behind the link would fit it and turn
    // Bob's 9 wins back, so an unchanged file proves that the link was not followed.
    dir.write("QUORVEL.DAT", half);
    // Another user's file, which happens to hold a journal that fits.
    const std::string elsewhere = hot_journal(file.bytes(), {{2, record_bytes(file.bytes(), 2)}}, 512);
    dir.write("private", elsewhere);
    std::filesystem::create_symlink(dir.file("private"), dir.file("quorvel.jnl"));
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1) << fake.console_output;
    EXPECT_EQ(dir.read("QUORVEL.DAT"), half) << "not applied";
    EXPECT_EQ(dir.read("private"), elsewhere);
    // is_symlink looks at the link itself and not at its target, so this holds once the link is
    // gone, even though the private file remains.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("quorvel.jnl"))) << "the link is removed, not what it names";
    EXPECT_PRED2(contains, log(), "quorvel.jnl is a symbolic link or no regular file: not followed, removed");
}

TEST_F(Journal, TheLogOnNoticesNeverReadAFileWithAHotJournal) {
    const FileBuilder file = three_players();
    dir.write("QUORVEL.DAT", file.bytes());
    dir.write("quorvel.jnl", hot_journal(file.bytes(), {{2, record_bytes(file.bytes(), 2)}}, 512));
    // The file already equals what a rollback would give, yet the hot journal alone is enough to
    // refuse. The refusal is a plain false: nothing is printed and the visit is not stopped.
    EXPECT_FALSE(door::open_visit_store(Access::notices)) << "the notices read nothing";
    EXPECT_EQ(fake.console_output, "");
    EXPECT_TRUE(dir.exists("quorvel.jnl")) << "only a visit rolls it back";
}

TEST_F(Journal, AJournalThatCannotBeWrittenRefusesTheActionAndLeavesTheFile) {
    // What stands where the journal goes, put there once the visit has
    // started (a start removes what it finds), as another node's user would.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. They are handed
        // the folder of the case, since the links must point into that one and not into the
        // fixture's.
        void (*make)(const TempDir&);
    };
    // None of the three is a regular file, and all must be refused for that reason with the same
    // message. The full disk, too, must be refused before a write to it is tried.
    const Case cases[] = {
        {"a folder", [](const TempDir& d) { std::filesystem::create_directory(d.file("quorvel.jnl")); }},
        {"a link to another user's file",
         [](const TempDir& d) { std::filesystem::create_symlink(d.file("private"), d.file("quorvel.jnl")); }},
        {"a link to a full disk",
         [](const TempDir& d) { std::filesystem::create_symlink("/dev/full", d.file("quorvel.jnl")); }},
    };
    for (const Case& c : cases) {
        TempDir here;
        reset_visit();
        visit.program_path = here.file("quorvel");
        const FileBuilder file = three_players();
        here.write("QUORVEL.DAT", file.bytes());
        here.write("private", "0600 secrets");
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1) << c.what;
        c.make(here);
        fake.console_output.clear();
        // The read and the write only prepare the change; it is the commit that needs the journal
        // and stops the visit with 1. As the journal comes before the first write to the data
        // file, that file must still be untouched afterwards.
        EXPECT_EQ(run([] {
                      PlayerRecord bob;
                      visit_store().read(2, bob);
                      bob.games_won = 7;
                      visit_store().write(2, bob);
                      visit_store().commit();
                  }),
                  1)
            << c.what;
        EXPECT_PRED2(contains, fake.console_output,
                     shown("quorvel.jnl is a symbolic link or no regular file: refused"))
            << c.what;
        EXPECT_PRED2(contains, here.read("quorvel.er1"),
                     here.file("quorvel.jnl") + " is a symbolic link or no regular file: not followed, nothing written")
            << c.what;
        EXPECT_EQ(here.read("QUORVEL.DAT"), file.bytes()) << c.what;
        EXPECT_EQ(here.read("private"), "0600 secrets") << c.what;
    }
}

TEST_F(Journal, ACountedFileCountsEveryActionThatChangesIt) {
    const FileBuilder file = three_players();
    open(file);
    Store& store = visit_store();
    // The count is stored in the header as two halves, the low one first: {1, 2} reads as 1 + 2 *
    // 65536 = 131073. The high half is widened before the shift so that the result stays unsigned.
    const auto count_on_file = [&] {
        const HeaderRecord header = record_at<HeaderRecord>(dir.read("QUORVEL.DAT"), 0);
        return header.change_count[0] | std::uint32_t {header.change_count[1]} << 16;
    };
    // This sets the number of wins and does not add to it, so a second call with the same number
    // writes back identical bytes.
    const auto win = [&](int games) {
        PlayerRecord bob;
        store.read(2, bob);
        bob.games_won = static_cast<std::int16_t>(games);
        store.write(2, bob);
        store.commit();
    };
    win(1);
    EXPECT_EQ(record_bytes(dir.read("QUORVEL.DAT"), 0), record_bytes(file.bytes(), 0)) << "a file nobody counts";
    EXPECT_EQ(store.change_count(), 0u);

    // Counting begins with the commit that follows. The first value is merely known not to be 0,
    // so the checks below are relative to it.
    store.count_changes();
    store.commit();
    const std::uint32_t started = count_on_file();
    EXPECT_NE(started, 0u);
    EXPECT_EQ(store.change_count(), started);

    win(2);
    // Only Bob's record was written by the test, so the commit itself must have brought the new
    // count into the header.
    EXPECT_EQ(count_on_file(), started + 1);
    win(2); // written back as it is
    EXPECT_EQ(count_on_file(), started + 1);

    store.header().keep_days = 9; // a change of the header itself
    // The edited header and the new count share record 0 and go out in the same commit, so both
    // are checked afterwards: neither may overwrite the other.
    store.write(0, store.header());
    store.commit();
    EXPECT_EQ(count_on_file(), started + 2);
    EXPECT_EQ(record_at<HeaderRecord>(dir.read("QUORVEL.DAT"), 0).keep_days, 9);
    EXPECT_EQ(store.change_count(), started + 2);
}

TEST_F(Journal, AUnitEndsNoActionAtItsPromptsAndFallsWhenTheVisitEndsInside) {
    const FileBuilder file = three_players();
    open(file);
    PlayerRecord bob;
    {
        // While the unit is open, a commit leaves the action pending. The action ends when this
        // object goes out of scope, which is why the file is checked both inside and after the
        // block.
        Store::Action unit(visit_store());
        visit_store().read(2, bob);
        bob.games_won = 7;
        visit_store().write(2, bob);
        visit_store().commit(); // a wait for a key inside the unit
        EXPECT_EQ(dir.read("QUORVEL.DAT"), file.bytes());
    }
    EXPECT_EQ(record_at<PlayerRecord>(dir.read("QUORVEL.DAT"), 2).games_won, 7) << "the unit ended the action";

    {
        Store::Action unit(visit_store());
        bob.games_lost = 3;
        visit_store().write(2, bob);
        // The close drops the pending loss and ends the visit. The unit is destroyed only after
        // that, and must then not write anything to the file.
        visit_store().close(); // the visit ends inside the unit
    }
    EXPECT_EQ(record_at<PlayerRecord>(dir.read("QUORVEL.DAT"), 2).games_lost, 0);
    EXPECT_FALSE(dir.exists("quorvel.jnl"));

    // The close above ended the visit, so the next part needs a new one.
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
    PlayerRecord third;
    const int code = run([&] {
        visit_store().read(3, third);
        third.games_drawn = 2;
        visit_store().write(3, third);
        // The change to record 3 is already pending when the unit opens, so the unit joins that
        // action and does not start its own. When it falls, record 3 has to fall with it.
        Store::Action unit(visit_store());
        bob.games_lost = 4;
        visit_store().write(2, bob);
        // The stop leaves the lambda by unwinding, so the unit's destructor runs here as well. It
        // must tell this from a normal end of the scope, or it would commit half an action.
        stop_visit("", 100); // the caller's line drops inside the unit
    });
    EXPECT_EQ(code, 100);
    const std::string after = dir.read("QUORVEL.DAT");
    EXPECT_EQ(record_at<PlayerRecord>(after, 2).games_lost, 0) << "the stop unwound the unit";
    EXPECT_EQ(record_at<PlayerRecord>(after, 3).games_drawn, 0) << "and the action it belonged to fell whole";
    EXPECT_FALSE(dir.exists("quorvel.jnl"));
}

TEST_F(Journal, AVisitRemovesTheTemporaryFilesOfCopiesThatEnded) {
    dir.write("QUORVEL.DAT", three_players().bytes());
    // A pid that no process has: a child that has ended and been waited for.
    const pid_t ended = fork();
    // _exit ends the child at once, so it neither goes on with the tests nor flushes output
    // buffers copied from the parent.
    if (ended == 0) _exit(0);
    // Until it is waited for, an ended child still occupies its pid and would look like a running
    // process.
    waitpid(ended, nullptr, 0);
    // The name ends in the pid of the copy that made the file, and that is what tells a leftover
    // from a file still in use. The test's own pid, used next, plays the copy that still runs.
    const std::string stale = ".quorvel-new-" + std::to_string(ended);
    const std::string running = ".quorvel-new-" + std::to_string(getpid());
    dir.write(stale, "half a header");
    dir.write(running, "");
    ASSERT_EQ(run([] { door::open_visit_store(); }), -1);
    EXPECT_TRUE(dir.exists(stale)) << "a start does not look for them";
    visit_store().close();
    EXPECT_FALSE(dir.exists(stale));
    EXPECT_TRUE(dir.exists(running)) << "its maker still runs";
}

} // namespace
} // namespace quorvel
