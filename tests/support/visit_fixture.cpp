// The opened visit for tests.
#include "support/visit_fixture.h"

#include <cstring>

#include "core/lifecycle.h"
#include "core/visit.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "players/player_records.h"

namespace quorvel::testing {

// Puts a test inside a running visit without going through the program's own start. SetUp installs
// the fake platform and opens the data file, open_visit then makes the caller's record and begins
// the visit, and TearDown closes the file before the platform is taken away. These steps all work
// on the global `visit`, so their order matters. stored_player goes round the store and reads the
// file's bytes.
void VisitTest::SetUp() { start_fake_visit(fake, dir); }

void VisitTest::TearDown() {
    datafile::close_data_file();
    platform::install(nullptr);
}

void VisitTest::open_visit(int minutes) {
    players::create_player();
    visit.new_player = false;
    door::visit_begin();
    // Set after visit_begin so that the test's figure is the one that stands.
    visit.visit_minutes = static_cast<std::int16_t>(minutes);
    fake.line_output.clear();
    fake.console_output.clear();
}

int VisitTest::add_player(int user_number, const std::string& name, int won, int lost, int drawn) {
    PlayerRecord record {};
    record.record_type = type_player;
    record.user_number = static_cast<std::int16_t>(user_number);
    // Copies at most 30 bytes and fills a shorter name up with zeros. strncpy adds no terminator
    // to a name of 30 bytes or more.
    std::strncpy(record.name, name.c_str(), 30);
    record.games_won = static_cast<std::int16_t>(won);
    record.games_lost = static_cast<std::int16_t>(lost);
    record.games_drawn = static_cast<std::int16_t>(drawn);
    record.last_on = static_cast<StoredTime>(fake.wall);
    set_filler(record, type_player);
    const int n = datafile::add_record(record);
    // The caller's record may have been the list's tail, whose link changed.
    if (visit.caller_record.record_number != 0) datafile::reload_caller_record();
    return n;
}

PlayerRecord VisitTest::stored_player(int record_number) {
    PlayerRecord record {};
    if (visit.data_file >= 0) datafile::end_action();
    const std::string file = stored_data(dir);
    const std::size_t offset = static_cast<std::size_t>(record_number) * k_record_size;
    // A record number past the end of the file gives the all-zero record.
    if (offset + k_record_size <= file.size()) std::memcpy(&record, file.data() + offset, k_record_size);
    return record;
}

int VisitTest::exit_code_of(const std::function<void()>& step) {
    try {
        step();
    } catch (const ProcessExit& exit) {
        return exit.code;
    }
    return -1;
}

} // namespace quorvel::testing
