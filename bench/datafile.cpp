// The record store's speed: a file filled to 32767 records, a walk along a
// list of 30000 records, a thousand add_record/free_record pairs, and the
// creation of a fresh file (the pause calibration is the fake platform's,
// which takes no time).
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "datafile/store.h"
#include "session/visit.h"
#include "support/fake_platform.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The text is filled with underscores first, then the string and its zero overwrite the front; the
// zero at k_note_length closes the field whatever the fill left there.
NoteRecord note_line() {
    NoteRecord note {};
    note.record_type = type_note;
    std::memset(note.text, '_', sizeof note.text);
    std::strcpy(note.text, "a line of a message");
    note.text[k_note_length] = 0;
    note.mark = 'M';
    set_filler(note, type_note);
    return note;
}

PlayerRecord player(int user_number) {
    PlayerRecord p {};
    p.record_type = type_player;
    p.user_number = static_cast<std::int16_t>(user_number);
    std::strcpy(p.name, "Bench Player");
    set_filler(p, type_player);
    return p;
}

// Puts the shared visit and its store back to their starting state, then sets the path in `dir`
// that the next open() uses; `dir` has to outlive the open store.
void fresh_visit(const testing::TempDir& dir) {
    reset_visit();
    reset_visit_store();
    visit.program_path = dir.file("quorvel");
}

} // namespace

int main() {
    testing::FakePlatform fake;
    platform::install(&fake);

    constexpr int creations = 200;
    double creating = 0;
    // Each round has a directory of its own, so open() finds no file and must create one. Only
    // open() lies between the two clock readings; the resets and close() are not counted.
    for (int i = 0; i < creations; ++i) {
        testing::TempDir dir;
        fresh_visit(dir);
        auto start = Clock::now();
        visit_store().open(visit.program_path);
        creating += ms_since(start);
        visit_store().close();
    }

    testing::TempDir dir;
    fresh_visit(dir);
    visit_store().open(visit.program_path);
    constexpr int walk_length = 30000;
    auto start = Clock::now();
    for (int i = 0; i < walk_length; ++i) {
        NoteRecord note = note_line();
        visit_store().add(note);
    }
    // Players take the numbers 30001 to 32766, which still fit the 16-bit user_number: 2766 of
    // them, so 32766 adds together with the notes.
    for (int n = walk_length + 1; n < 32767; ++n) {
        PlayerRecord p = player(n);
        visit_store().add(p);
    }
    const double filling = ms_since(start);
    const auto records = visit_store().record_count();

    constexpr int walks = 10;
    double best_walk = 1e9, total_walk = 0;
    int visited = 0;
    for (int w = 0; w < walks; ++w) {
        // Counted afresh for each walk, since the last count is printed as the length of one walk
        // and divides its time.
        visited = 0;
        start = Clock::now();
        // Each read gives the number of the next record, and 0 ends the list.
        for (int n = visit_store().header().list_head[type_note]; n != 0;) {
            NoteRecord note;
            visit_store().read(n, note);
            ++visited;
            n = note.next_record;
        }
        double took = ms_since(start);
        total_walk += took;
        if (took < best_walk) best_walk = took;
    }

    constexpr int pairs = 1000;
    start = Clock::now();
    for (int i = 0; i < pairs; ++i) {
        PlayerRecord p = player(40000 - i);
        int n = visit_store().add(p);
        visit_store().free(n);
    }
    const double pairing = ms_since(start);
    // The store is closed while the fake platform is still installed, and the pointer to `fake` is
    // withdrawn before main ends and destroys it.
    visit_store().close();
    platform::install(nullptr);

    std::printf("fill to %lld records:             %9.1f ms\n", static_cast<long long>(records), filling);
    std::printf("walk of %d records:            %9.2f ms best, %.2f ms mean of %d (%.2f us a record)\n", visited,
                best_walk, total_walk / walks, walks, best_walk * 1000 / visited);
    std::printf("%d add_record/free_record pairs: %9.2f ms (%.1f us a pair)\n", pairs, pairing, pairing * 1000 / pairs);
    std::printf("creation of a fresh file:          %9.3f ms mean of %d\n", creating / creations, creations);
    return 0;
}
