// The record store: one open QUORVEL.DAT. It opens or creates the file,
// reads and writes 128-byte records by number, hands out record numbers
// (released records first), keeps the type lists and the free list, checks
// every record before it is written, and holds the action under way with
// its journal (journal.h) and the activity log's lines that go with it. A
// visit has one; each sysop's tool opens its own. What the store cannot go
// on after (a damaged record, a failed write) ends the visit: it throws a
// VisitStop, which the program's entry or the tool turns into its message
// and exit code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/door_info.h"
#include "core/records.h"
#include "datafile/record_cache.h"

namespace quorvel::datafile {

constexpr const char* k_data_file_name = "QUORVEL.DAT";

// The program's directory (that of argument 0, or QUORVEL_DIR) followed by
// the name, found whatever its case.
std::string program_file_path(const std::string& program_path, const std::string& name);
// A file the program only reads (a help file, the bulletin): a regular file
// of the name in the program's directory when QUORVEL_DIR names another
// directory for the data (a link there is not followed: another node's user
// may have put it there), else the one installed beside the program, which
// is the sysop's and may be a link; "" when there is neither.
std::string program_text_path(const std::string& program_path, const std::string& name);
// Reads at most `limit` bytes of that file, the data directory's copy
// without following a link; false when there is none.
bool read_program_text(const std::string& program_path, const std::string& name, std::string& content,
                       std::size_t limit);

// A normal visit holds the file alone from open to close (the visit lock):
// while another copy of the program has it, the open tells the caller that
// it waits (WaitNotice), waits up to Waits::visit_ms, then says that the
// game is busy and ends the run with 0. Holding it, the open rolls back an
// action that a killed copy left half done (journal.h). Every close of a
// file the store opened removes the temporary files of copies killed while
// they made a file. The log-on
// notices take no visit lock: they share the action lock, waiting up to
// Waits::notices_ms for an action to end, and open nothing when they cannot
// have it or a journal says the file holds half an action. A missing file
// is created with the defaults, under its final name only once its header
// is durable.
enum class Access { visit, notices };

// How long the store waits for other copies of the program; tests shorten
// them.
struct Waits {
    std::int64_t visit_ms = 10000;       // the visit lock
    std::int64_t notices_ms = 2000;      // the action lock, shared
    std::int64_t write_lock_ms = 10000;  // the action lock, to write
};

// What a visit kept waiting for the file shows: `begin` once, given the
// header as read without the lock (it chooses the line), then `dot` for
// every second of the wait.
struct WaitNotice {
    std::function<void(const HeaderRecord&)> begin;
    std::function<void()> dot;
};

// Whoever works on the file, as the logs name him: a visit gives its door
// information and its menu path; a tool gives neither.
struct Worker {
    const DoorInfo* door = nullptr;
    const std::string* menu_path = nullptr;
};

class Store;

// What the lookups by user number (player_lookup.h) have seen of the player
// list of the open file: the record of each number met (its first on the
// list) and the last record walked, where the next lookup of a number not
// met goes on.
struct PlayersSeen {
    // By user number + 32768 (every value a record can hold): the record
    // number, 0 when not met; empty before the first walk.
    std::vector<std::int16_t> records;
    int last = 0; // 0: no walk yet
    int last_user_number = 0;
};

// A walk along one list or chain of a damaged file may loop. Each record
// visited is counted with step(); a walk that has visited more records than
// the file holds has met a loop, which ends the visit with an error report
// on the record at hand.
class ListWalk {
public:
    explicit ListWalk(Store& store);
    void step(int n, const void* record);

private:
    Store& store_;
    std::int64_t limit_;
    std::int64_t visited_ = 0;
};

// The records of one type list, head to tail, each read whole:
//   for (const GameRecord& game : store.list<GameRecord>(type_game)) ...
// The next record is the one the current record names as it was read, so
// the body may write or release the current one.
template <class Record>
class List {
public:
    class iterator {
    public:
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        iterator(Store& store, int first);
        const Record& operator*() const { return record_; }
        const Record* operator->() const { return &record_; }
        iterator& operator++() {
            visit(record_.next_record);
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return n_ == 0; }

    private:
        void visit(int n);
        Store* store_;
        ListWalk walk_;
        int n_ = 0;
        Record record_ {};
    };
    List(Store& store, int first) : store_(store), first_(first) {}
    iterator begin() const { return iterator(store_, first_); }
    std::default_sentinel_t end() const { return {}; }

private:
    Store& store_;
    int first_;
};

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens the data file of the program's directory (see Access). False
    // only for the log-on notices when they cannot read the file now.
    bool open(const std::string& program_path, Access access = Access::visit, const WaitNotice& notice = {});
    // Works on a descriptor the caller opened, holds and closes (repair's
    // temporary file, or the data file it holds locked) in `directory`; reads
    // nothing yet.
    void attach(int fd, const std::string& directory);
    // Ends the action under way (or drops it inside an Action) and removes
    // the journal; closes the file unless it was attached. The result of the
    // close.
    int close();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The file named in the store's directory, whatever its case.
    std::string file_path(const std::string& name) const;
    // The store's copy of record 0, as the action under way has it.
    HeaderRecord& header() { return header_; }

    Worker worker;
    Waits waits;
    PlayersSeen players_seen; // dropped with the cache

    // Whole records in the file as the action sees it: length / 128.
    std::int64_t record_count();

    // Records of any struct of 128 bytes. write(-1, ...) allocates a number;
    // write and add return the number written.
    template <class Record>
    int read(int n, Record& record) {
        static_assert(sizeof(Record) == k_record_size);
        return read_bytes(n, &record);
    }
    template <class Record>
    int write(int n, Record& record) {
        static_assert(sizeof(Record) == k_record_size);
        return write_bytes(n, &record);
    }
    // Appends the record to the tail of its type's list.
    template <class Record>
    int add(Record& record) {
        static_assert(sizeof(Record) == k_record_size);
        return add_bytes(&record);
    }
    // Unlinks record n from its list and releases it to the free list.
    void free(int n);
    // The list of `type`, from the header's head.
    template <class Record>
    List<Record> list(RecordType type) {
        return List<Record>(*this, header_.list_head[type]);
    }

    int read_bytes(int n, void* buffer);
    int write_bytes(int n, void* buffer);
    int add_bytes(void* buffer);
    void check_before_write(int n, const void* buffer);

    // The change count of the file (the header's change_count): 0 in a file
    // nobody asked to count; once count_changes() started it, every action
    // that changes the file (and a repair's new file) adds one, so that a
    // reader who noted the count can tell at once whether the file changed
    // since, whatever copies of the file were made meanwhile.
    std::uint32_t change_count() const;
    // Starts the count in the action under way, when it is 0.
    void count_changes();

    // The action: everything written since it began, with the log lines of
    // it, stands as one when it ends. commit() ends it, unless an Action is
    // open; rollback() forgets it: the data file stays as it was before it.
    void commit();
    void rollback();
    // The writes of a dialogue that must stand or fall together across its
    // prompts. While one is open commit() ends no action; the outermost one
    // ends the action when it closes, and drops it when a stop unwinds it.
    class Action {
    public:
        explicit Action(Store& store);
        ~Action() noexcept(false);
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;
        // Closes it before its scope ends, as the end of its scope would: a
        // write that fails then stops the visit from here. An Action held
        // in a std::optional is closed so, never by reset(), which may not
        // throw (the stop would abort the program).
        void close();

    private:
        Store& store_;
        int exceptions_;
        bool closed_ = false;
    };
    // A file beside the data file (named in its directory) that changes with
    // the action under way: once the action stands the file holds `text`,
    // written whole and renamed into place; when it falls, at once or at
    // the next start after a kill, the file holds what it held before (none
    // when there was none). The league's ledger goes so with the data file's
    // action it follows.
    void write_with_action(const std::string& name, std::string text);
    // Drops the writes of the open Actions, if any, closes them and reads
    // the header again; true when there were any.
    bool abandon();
    // Writes the held records straight into the store's file, which nobody
    // else sees yet, and makes it durable; no journal is needed for it. The
    // action is over either way (its Actions too); false on a failure.
    bool write_new_file();

    // The action lock (journal.h).
    void lock_for_writing();
    void unlock_after_writing();
    bool lock_for_reading(std::int64_t wait_ms);
    // Under the visit lock and the action lock, before anything reads the
    // file: rolls a hot journal back, removes any other (one too long is
    // renamed to quorvel.jnl.rejected instead), and logs what it did. A
    // journal that cannot be removed (a sticky folder, another user's file)
    // has its header cleared instead, so that no later start rolls it back
    // again. A journal of a newer version is left alone and ends the visit.
    void recover_journal();
    // A hot journal (or one this version cannot read) lies beside the file.
    bool journal_is_hot();

    // An activity log line (activity_log.h) of the action under way: appended
    // when the action stands, dropped with it.
    void log(const std::string& event);
    // An activity log line appended at once.
    void log_now(const std::string& event);

    // Writes the report on record n with the failure text and the 128 bytes
    // of the buffer to quorvel.er1, takes the copy quorvel.er2 when none
    // exists, logs it, then ends the visit with "<text>, aborting . . .".
    [[noreturn]] void file_error(int n, const char* text, const void* buffer);
    // Appends an entry of one line, after the date, to quorvel.er1, for what
    // the program did to the data file on its own (a journal rolled back or
    // removed).
    void log_line(const std::string& text);

private:
    void forget();
    [[noreturn]] void fail(const char* text);
    [[noreturn]] void stop(const std::string& text, int exit_code);
    bool create(const std::string& path, Access access);
    void lock_for_visit(const WaitNotice& notice);
    void set_new_file_defaults();
    // The journal (journal.cpp).
    const void* held_record(int n) const;
    void hold_record(int n, const void* record);
    std::int64_t action_file_length();
    void end_action();
    void count_change();
    void close_journal();
    bool open_journal();
    bool write_journal(const std::string& bytes);
    void clear_journal_header();
    bool put_images_back(const std::string& bytes);
    std::string old_files_bytes();
    bool write_held_files();
    bool put_files_back(const std::string& bytes);
    [[noreturn]] void write_failed(const char* text);
    std::string journal_bytes(std::int64_t length);
    std::string journal_path() const;
    std::string data_file_name() const;
    void append_log(const std::string& line); // to the activity log (activity_log.cpp)
    std::uint32_t data_file_stamp();

    int fd_ = -1;
    bool attached_ = false;
    std::string directory_;
    HeaderRecord header_ {};
    RecordCache cache_;
    std::map<int, std::array<char, k_record_size>> held_; // the action's records, by number
    std::map<std::string, std::string> held_files_;       // the action's whole files, by name
    std::vector<std::string> held_lines_;                 // the action's log lines, whole
    int units_ = 0;
    bool log_refused_ = false; // quorvel.log is no regular file, and quorvel.er1 says so
    int journal_fd_ = -1; // the journal this store made, open until the file closes
    std::string journal_path_;
};

template <class Record>
List<Record>::iterator::iterator(Store& store, int first) : store_(&store), walk_(store) {
    visit(first);
}

template <class Record>
void List<Record>::iterator::visit(int n) {
    n_ = n;
    if (n == 0) return;
    store_->read(n, record_);
    walk_.step(n, &record_);
}

// A record whose filler is as its type's must be (a move record has none).
bool filler_is_intact(const void* buffer);

} // namespace quorvel::datafile
