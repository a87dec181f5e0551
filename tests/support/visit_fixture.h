// A visit opened in-process for tests of keys, screens and players: a fresh
// Visit on the fake platform, the caller's door values, a data file of its
// own in a temporary directory, the caller's record, and the line on COM1.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/records.h"
#include "support/fake_platform.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

class VisitTest : public ::testing::Test {
protected:
    // Fills visit.door for a sysop on COM1 and opens the data file; a test
    // may change visit.door and visit_store().header() before open_visit().
    void SetUp() override;
    void TearDown() override;

    // Makes the caller's record and opens the visit (visit_begin), with
    // `minutes` for the visit; both sides' output so far is dropped.
    void open_visit(int minutes = 60);

    // Adds a player to the data file; the record number.
    int add_player(int user_number, const std::string& name, int won = 0, int lost = 0, int drawn = 0);
    // The player record as the file holds it once the action under way has
    // ended (read past the store, so also after the visit has closed the
    // file).
    PlayerRecord stored_player(int record_number);

    // Runs `step` until the visit ends; the exit code, or -1 when it
    // returned.
    static int exit_code_of(const std::function<void()>& step) { return testing::exit_code_of(step); }

    FakePlatform fake;
    TempDir dir;
};

} // namespace quorvel::testing
