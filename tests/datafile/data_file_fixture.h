// Data files for tests, built from the record layout: a header with the
// defaults, records appended to their type lists in the order given, and a
// test base that runs store operations in a temporary program directory on
// the fake platform and catches the ends of the program.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "main/door_file.h"
#include "session/visit.h"
#include "support/fake_platform.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

template <class Record>
std::string bytes_of(const Record& record) {
    static_assert(sizeof(Record) == k_record_size);
    return std::string(reinterpret_cast<const char*>(&record), k_record_size);
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
inline bool starts_with(const std::string& text, const std::string& part) { return text.rfind(part, 0) == 0; }

// Record n of a file's bytes, seen as `Record`.
template <class Record>
Record record_at(const std::string& file, int n) {
    static_assert(sizeof(Record) == k_record_size);
    Record record {};
    std::memcpy(&record, file.data() + static_cast<std::size_t>(n) * k_record_size, k_record_size);
    return record;
}

inline HeaderRecord default_header(StoredTime created = 1700000000) {
    HeaderRecord h {};
    h.stamp_time = created;
    h.daily_minutes = 30;
    h.idle_minutes = 5;
    h.max_games = 5;
    h.keep_days = 7;
    h.reserved_time = created;
    h.loops_per_second = 1000000;
    h.file_version = k_current_version;
    set_filler(h, type_header);
    return h;
}

inline PlayerRecord make_player(int user_number, const char* name) {
    PlayerRecord p {};
    p.record_type = type_player;
    p.last_on = 1700000000;
    p.user_number = static_cast<std::int16_t>(user_number);
    p.option_bits = k_show_captured;
    p.blink_delay = 15;
    std::strncpy(p.name, name, sizeof p.name - 1);
    std::memcpy(p.piece_chars, "OoXx", 5);
    std::memcpy(p.team_identifiers, "    ", 5);
    set_filler(p, type_player);
    return p;
}

// A game between players 1 (red) and 2 (black) at the start position;
// `closed` games ended at `ended_time`.
inline GameRecord make_game(int game_number, bool closed = false, StoredTime ended_time = 0) {
    GameRecord g {};
    g.record_type = type_game;
    g.red_number = 1;
    g.black_number = 2;
    g.closed = closed ? 1 : 0;
    g.ended_time = ended_time;
    g.result = closed ? 2 : 0;
    g.game_number = static_cast<std::int16_t>(game_number);
    g.to_move = 'B';
    for (int square : {1, 3, 5, 7, 8, 10, 12, 14, 17, 19, 21, 23}) g.board[square] = 0x41;
    for (int square : {40, 42, 44, 46, 49, 51, 53, 55, 56, 58, 60, 62}) g.board[square] = 0x81;
    set_filler(g, type_game);
    return g;
}

inline MoveRecord make_moves(int next_move_record = 0) {
    MoveRecord m {};
    m.record_type = type_move;
    m.entry_count = 8;
    m.next_move_record = static_cast<std::int16_t>(next_move_record);
    return m;
}

inline NoteRecord make_note(int game_record, int chain, const char* text, int next_note = 0) {
    NoteRecord m {};
    m.record_type = type_note;
    m.next_note = static_cast<std::int16_t>(next_note);
    m.game_record = static_cast<std::int16_t>(game_record);
    m.chain_index = static_cast<std::int16_t>(chain);
    std::memset(m.text, '_', sizeof m.text);
    std::strcpy(m.text, text);
    m.text[k_note_length] = 0;
    m.mark = 'M';
    set_filler(m, type_note);
    return m;
}

// A challenge as issue_challenge stores it, with the answer given so far.
inline ChallengeRecord make_challenge(int challenger, const char* challenger_name, int challengee,
                                      const char* challengee_name, char answer, char colour = 'a') {
    ChallengeRecord c {};
    c.record_type = type_challenge;
    c.challenger = static_cast<std::int16_t>(challenger);
    c.challengee = static_cast<std::int16_t>(challengee);
    c.answer = answer;
    c.colour_choice = colour;
    // Cut to the field, as a stored name is.
    std::strncpy(c.challenger_name, challenger_name, sizeof c.challenger_name - 1);
    std::strncpy(c.challengee_name, challengee_name, sizeof c.challengee_name - 1);
    set_filler(c, type_challenge);
    return c;
}

inline FreeRecord make_free() {
    FreeRecord f {};
    f.record_type = type_free;
    set_filler(f, type_free);
    return f;
}

// A data file being built: each record added gets the next number and goes
// to the tail of its type list.
struct FileBuilder {
    HeaderRecord header = default_header();
    std::vector<AnyRecord> records; // record n at index n - 1

    template <class Record>
    int add(const Record& record) {
        static_assert(sizeof(Record) == k_record_size);
        AnyRecord any;
        std::memcpy(&any, &record, k_record_size);
        const int n = static_cast<int>(records.size()) + 1;
        const int t = any.record_type;
        any.record_number = static_cast<std::int16_t>(n);
        any.next_record = 0;
        any.prev_record = 0;
        if (t > 0 && t < k_type_count) {
            any.prev_record = header.list_tail[t];
            if (header.list_tail[t] != 0) at<AnyRecord>(header.list_tail[t]).next_record = static_cast<std::int16_t>(n);
            if (header.list_head[t] == 0) header.list_head[t] = static_cast<std::int16_t>(n);
            header.list_tail[t] = static_cast<std::int16_t>(n);
        }
        records.push_back(any);
        return n;
    }

    template <class Record>
    Record& at(int n) {
        static_assert(sizeof(Record) == k_record_size);
        return *reinterpret_cast<Record*>(&records.at(static_cast<std::size_t>(n) - 1));
    }

    std::string bytes() const {
        std::string file = bytes_of(header);
        for (const auto& record : records) file += bytes_of(record);
        return file;
    }
};

// Store operations in a temporary program directory. run() calls the
// operation and gives the exit code it ended the program with, or -1 when
// it returned.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_visit();
        reset_visit_store();
        platform::install(&fake);
        visit.program_path = dir.file("quorvel");
        std::strcpy(visit.door.user_name, "Ada Lovelace");
    }
    void TearDown() override {
        visit_store().close();
        platform::install(nullptr);
    }

    int run(const std::function<void()>& operation) { return exit_code_of(operation); }

    // Writes the file and opens it as a visit does.
    void open(const FileBuilder& file) {
        dir.write("QUORVEL.DAT", file.bytes());
        ASSERT_EQ(run([] { door::open_visit_store(); }), -1) << fake.console_output;
    }

    // What the file holds once the action under way has ended.
    std::string data_file() const {
        if (visit_store().is_open()) visit_store().commit();
        return stored_data(dir);
    }

    // What fatal_error showed for a failure of the store.
    static std::string shown(const std::string& text) { return "\r\n\r\nQUORVEL: " + text + "\r\n\r\n"; }

    TempDir dir;
    FakePlatform fake;
};

} // namespace quorvel::testing
