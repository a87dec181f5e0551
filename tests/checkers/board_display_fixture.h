// A game screen under test: a remote caller's visit with a data file holding
// Rita Red (user 7, the caller) and Bert Black (user 9), their game as the
// current one, the viewer's default piece settings, and the caller's screen
// as libvterm renders what the line got.
#pragma once

#include <cstring>
#include <memory>

#include "checkers/position.h"
#include "datafile/player_lookup.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

constexpr int k_red_player = 7;
constexpr int k_black_player = 9;
constexpr int k_onlooker = 12;

class GameScreen : public VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        visit.door.user_number = k_red_player;
        std::strcpy(visit.door.user_name, "Rita Red");
        open_visit();
        add_player(k_black_player, "Bert Black");
        visit.current_game.red_number = k_red_player;
        visit.current_game.black_number = k_black_player;
        terminal::set_attribute(MK_BOLD); // as every visit starts
    }

    // The caller becomes another user, with his name (none for a user
    // without a record) and Rita's settings.
    void view_as(int user_number) {
        PlayerRecord other {};
        datafile::find_player_by_number(visit_store(), user_number, other);
        visit.door.user_number = static_cast<std::int16_t>(user_number);
        visit.caller_record.user_number = static_cast<std::int16_t>(user_number);
        std::memcpy(visit.caller_record.name, other.name, sizeof other.name);
    }
    void black_and_white() { visit.caller_record.option_bits |= k_black_and_white; }

    // The caller's screen after everything sent so far.
    Screen& screen() {
        screen_ = std::make_unique<Screen>();
        screen_->feed(fake.line_output);
        return *screen_;
    }

private:
    std::unique_ptr<Screen> screen_;
};

} // namespace quorvel::testing
