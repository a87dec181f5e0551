// The opened visit for tests.
#include "support/visit_fixture.h"

#include <cstring>

#include "main/lifecycle.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

void VisitTest::SetUp() { start_fake_visit(fake, dir); }

// The platform holds a pointer to the member fake, so it is taken out here before the fixture
// dies. The store is closed first, while the fake is still installed.
void VisitTest::TearDown() {
    visit_store().close();
    platform::install(nullptr);
}

void VisitTest::open_visit(int minutes) {
    players::create_player();
    visit.new_player = false;
    door::visit_begin();
    // Set after visit_begin, so that nothing done there can replace the minutes the test asked
    // for.
    terminal::state().visit_minutes = static_cast<std::int16_t>(minutes);
    fake.line_output.clear();
    fake.console_output.clear();
}

int VisitTest::add_player(int user_number, const std::string& name, int won, int lost, int drawn) {
    PlayerRecord record {};
    record.record_type = type_player;
    record.user_number = static_cast<std::int16_t>(user_number);
    // At most 30 characters are copied, and a name of 30 or more gets no terminator from strncpy.
    std::strncpy(record.name, name.c_str(), 30);
    record.games_won = static_cast<std::int16_t>(won);
    record.games_lost = static_cast<std::int16_t>(lost);
    record.games_drawn = static_cast<std::int16_t>(drawn);
    record.last_on = static_cast<StoredTime>(fake.wall);
    set_filler(record, type_player);
    const int n = visit_store().add(record);
    // The caller's record may have been the list's tail, whose link changed.
    if (visit.caller_record.record_number != 0) players::reload_caller_record();
    return n;
}

PlayerRecord VisitTest::stored_player(int record_number) {
    PlayerRecord record {};
    // An open store may still hold changes that the file lacks, so they are committed before the
    // file is read.
    if (visit_store().is_open()) visit_store().commit();
    const std::string file = stored_data(dir);
    const std::size_t offset = static_cast<std::size_t>(record_number) * k_record_size;
    // Record n starts at n times the record size. A file too short to hold the whole record leaves
    // the result all zeroes instead of reading past the end.
    if (offset + k_record_size <= file.size()) std::memcpy(&record, file.data() + offset, k_record_size);
    return record;
}

} // namespace quorvel::testing
