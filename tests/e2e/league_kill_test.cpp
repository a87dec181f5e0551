// The hub's sync killed with SIGKILL before each of its changes of the file
// system, in turn, with three packets from ALPHA in its inbox: two actions
// for the hub and one to pass on to BETA. After each kill the action log
// holds none or both of the hub's actions, never one; the next sync then
// ends the round, and afterwards the hub has applied each action once, in
// order, has passed the third on once, and has left no packet in the inbox
// and no temporary file behind; BETA then applies the third once. (A kill
// after the state stood but before the inbox was emptied costs one more
// acknowledgement: the next sync finds the three files again, drops them as
// duplicates and says so to ALPHA.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/league_setup.h"

namespace quorvel {
namespace {

using namespace testing;

constexpr int k_killed = 128 + 9;

const std::string k_hub_actions =
    "{\"origin\":\"ALPHA\",\"game\":\"ALPHA-HUB\",\"place\":1,\"action\":\"first\",\"position\":\"1\"}\n"
    "{\"origin\":\"ALPHA\",\"game\":\"ALPHA-HUB\",\"place\":2,\"action\":\"second\",\"position\":\"2\"}\n";

void copy_tree(const std::string& from, const std::string& to) {
    for (const auto& entry : std::filesystem::directory_iterator(to)) std::filesystem::remove_all(entry.path());
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// Names in the folder (and its folders) that begin with a dot.
std::vector<std::string> dot_files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path());
    return names;
}

int files_in(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

TEST(LeagueKill, ASyncKilledAtAnyStepLeavesEveryPacketToBeAppliedOnce) {
    LeagueOfThree league;
    league.set_up();
    for (const char* words : {"HUB 21:1/100@league ALPHA-HUB 1 first", "HUB 21:1/100@league ALPHA-HUB 2 second",
                              "BETA 21:1/300@league ALPHA-BETA 1 third"})
        ASSERT_EQ(run_quorvel(std::string("league test-action ") + words, league.alpha).code, 0);
    ASSERT_EQ(run_quorvel("league sync", league.alpha).code, 0);
    ASSERT_EQ(league.carry(), 3);
    TempDir start;
    copy_tree(league.root.path(), start.path());

    int kills = 0;
    for (int n = 1;; ++n) {
        copy_tree(start.path(), league.root.path());
        const std::string where = "killed at " + std::to_string(n);
        const CommandRun killed = run_quorvel("league sync", league.hub, "QUORVEL_KILL_AT=" + std::to_string(n));
        if (killed.code != k_killed) {
            ASSERT_EQ(killed.code, 0) << where << "\n" << killed.err;
            break;
        }
        ++kills;
        const std::string kept = LeagueOfThree::kept(league.hub);
        EXPECT_TRUE(kept.empty() || kept == k_hub_actions) << where << "\n" << kept;

        const CommandRun again = run_quorvel("league sync", league.hub);
        ASSERT_EQ(again.code, 0) << where << "\n" << again.err;
        EXPECT_EQ(LeagueOfThree::kept(league.hub), k_hub_actions) << where;
        EXPECT_EQ(files_in(league.hub_from("ALPHA")), 0) << where;
        EXPECT_EQ(files_in(league.hub_to("BETA")), 1) << where;  // the third, passed on
        // The acknowledgement; a second when the kill left the inbox files
        // after the state stood, which the next sync took for duplicates.
        EXPECT_GE(files_in(league.hub_to("ALPHA")), 1) << where;
        EXPECT_LE(files_in(league.hub_to("ALPHA")), 2) << where;
        EXPECT_EQ(dot_files(league.root.path()), std::vector<std::string> {}) << where;
        const auto status = nlohmann::json::parse(run_quorvel("league status --json", league.hub).out);
        EXPECT_EQ(status["links"][0]["in"], 3) << where;
        EXPECT_EQ(status["links"][0]["held"], 0) << where;
        EXPECT_EQ(status["links"][1]["waiting"], 1) << where;

        league.carry();
        ASSERT_EQ(run_quorvel("league sync", league.beta).code, 0) << where;
        EXPECT_EQ(LeagueOfThree::kept(league.beta),
                  "{\"origin\":\"ALPHA\",\"game\":\"ALPHA-BETA\",\"place\":1,\"action\":\"third\",\"position\":\"1\"}\n")
            << where;
    }
    EXPECT_GT(kills, 10);
}

} // namespace
} // namespace quorvel
