// What the league has to tell a caller, shown at his visit's start: once,
// to him alone, whether the visit's round ran in full or found nothing to do.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/league_setup.h"
#include "league/quiet.h"
#include "support/line_visit.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr const char* k_tiding = "Your game BETA-9 was abandoned.";

// A visit of ALPHA's player of that number, who reads the page of tidings
// when `told` and leaves at once; what the caller saw.
std::string visit_of(const LeagueOfThree& league, int user, const char* name, bool told) {
    TempDir caller;
    std::filesystem::create_symlink(QUORVEL_BINARY, caller.file("quorvel"));
    LineVisit visit(caller, Caller {.user_number = user, .name = name, .security = 10, .remote = 1, .com_port = 1},
                    LineVisitOptions {.environment = {{"QUORVEL_DIR", league.alpha}}});
    if (told) visit.answer("Spacebar to continue", " ");
    visit.answer("Your Selection ?", "q");
    EXPECT_EQ(visit.end(), 0) << name << "\n" << visit.received();
    return visit.received();
}

TEST(LeagueTidings, ACallersTidingsAreShownToHimOnceAtHisVisitsStart) {
    for (const bool noted : {false, true}) {
        SCOPED_TRACE(noted ? "a sync since noted them: the visit's round finds nothing to do"
                           : "the visit's round runs in full");
        LeagueOfThree league;
        league.set_up();
        league.give_players();
        league.settle();
        league::Ledger ledger = LeagueOfThree::ledger(league.alpha);
        ledger.tidings["Ann@ALPHA"].push_back(k_tiding);
        ASSERT_TRUE(league::save_ledger(league.alpha, ledger));
        if (noted) {
            ASSERT_EQ(run_quorvel("league sync", league.alpha).code, 0);
            ASSERT_TRUE(league::standing_note(league.alpha));
        }
        EXPECT_EQ(visit_of(league, 2, "Amy", false).find(k_tiding), std::string::npos) << "Amy has none";
        EXPECT_NE(visit_of(league, 1, "Ann", true).find(k_tiding), std::string::npos);
        EXPECT_EQ(visit_of(league, 1, "Ann", false).find(k_tiding), std::string::npos) << "shown once";
        EXPECT_EQ(LeagueOfThree::ledger(league.alpha).tidings.count("Ann@ALPHA"), 0u);
    }
}

} // namespace
} // namespace quorvel
