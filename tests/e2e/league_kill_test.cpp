// The hub's sync killed with SIGKILL before each of its changes of the file
// system, in turn, with three packets from ALPHA in its inbox: Ann's move
// and her message in her game with Hal of the hub, and her move in her game
// with Bob of BETA, to pass on. After each kill the hub's data file, as the
// next opener sees it, holds both of Ann's actions or neither, never one;
// the next sync then ends the round, and afterwards the hub has applied
// each once, has passed the third on once, and has left no packet in the
// inbox and no temporary file behind; BETA then applies the third once.
// (A kill after the state stood but before the inbox was emptied costs one
// more acknowledgement: the next sync finds the three files again, drops
// them as duplicates and says so to ALPHA.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/league_setup.h"
#include "game/challenge_actions.h"
#include "game/move_action.h"
#include "game/note_actions.h"
#include "game/notation.h"

namespace quorvel {
namespace {

using namespace testing;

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

// The board's games and messages as its data file holds them, a hot journal
// rolled back as the next opener will: "moves ...; message ...". (The
// league's own notes, on the remote player's chain of reminders, are not
// shown.)
std::string games_on(const std::string& board) {
    const CommandRun dump = run_quorvel("dump --json", board);
    EXPECT_EQ(dump.code, 0) << dump.err;
    const nlohmann::json json = nlohmann::json::parse(dump.out);
    std::string text;
    for (const auto& game : json["games"]) {
        text += "moves";
        for (const auto& move : game["moves"]) text += " " + move.get<std::string>();
        text += ";";
    }
    for (const auto& note : json["notes"])
        if (note["chain"].get<std::string>().rfind("message", 0) == 0) text += " message " + note["text"].get<std::string>();
    return text;
}

MoveEntry move(const char* text) {
    MoveEntry entry {};
    EXPECT_TRUE(checkers::parse_move(text, entry)) << text;
    return entry;
}

TEST(LeagueKill, ASyncKilledAtAnyStepLeavesEveryPacketToBeAppliedOnce) {
    LeagueOfThree league;
    league.set_up();
    league.give_players();
    league.settle();
    // Ann of ALPHA challenges Hal and Bob, playing black (the first move)
    // in both; they accept; she moves in both and writes to Hal.
    LeagueOfThree::act(league.alpha, [&](datafile::Store& store) {
        for (const char* id : {"Hal@HUB", "Bob@BETA"}) challenge(store, league.alpha, 1, id, game::k_challenger_black);
    });
    league.settle();
    for (const std::string& board : {league.hub, league.beta})
        LeagueOfThree::act(board, [](datafile::Store& store) {
            PlayerRecord challengee = LeagueOfThree::player(store, 1);
            game::answer_challenge(store, challengee, challengee.slots[0] & ~k_challenge_mark, true);
        });
    league.settle();
    LeagueOfThree::act(league.alpha, [](datafile::Store& store) {
        for (int slot : {0, 1}) {
            PlayerRecord ann = LeagueOfThree::player(store, 1);
            ASSERT_TRUE(game::take_answer(store, ann, ann.slots[slot] & ~k_challenge_mark));
            ann = LeagueOfThree::player(store, 1);
            GameRecord g {};
            store.read(ann.slots[slot], g);
            ASSERT_EQ(game::make_move(store, g, ann, move("11-15")), game::MoveOutcome::played);
            if (slot == 0) game::add_note(store, g, game::own_chain(g, 1, true), "good luck");
        }
    });
    ASSERT_EQ(run_quorvel("league sync", league.alpha).code, 0);
    ASSERT_EQ(league.carry(), 3);
    const std::string hub_before = games_on(league.hub), hub_after = "moves 11-15; message good luck";
    ASSERT_EQ(hub_before, "moves;");
    const nlohmann::json status_before = nlohmann::json::parse(run_quorvel("league status --json", league.hub).out);
    const int kills = sync_killed_at_each_change(league.root.path(), league.hub, [&](const std::string& where) {
        const std::string held = games_on(league.hub);
        EXPECT_TRUE(held == hub_before || held == hub_after) << where << "\n" << held;

        const CommandRun again = run_quorvel("league sync", league.hub);
        ASSERT_EQ(again.code, 0) << where << "\n" << again.err;
        EXPECT_EQ(games_on(league.hub), hub_after) << where;
        const league::Ledger ledger = LeagueOfThree::ledger(league.hub);
        ASSERT_EQ(ledger.games.size(), 1u) << where;
        EXPECT_EQ(ledger.games[0].actions.size(), 3u) << where; // the challenge, the answer, the move
        EXPECT_EQ(ledger.games[0].messages_in, 1) << where;
        EXPECT_EQ(files_in(league.hub_from("ALPHA")), 0) << where;
        EXPECT_EQ(files_in(league.hub_to("BETA")), 1) << where; // the third, passed on
        // The acknowledgement; a second when the kill left the inbox files
        // after the state stood, which the next sync took for duplicates.
        EXPECT_GE(files_in(league.hub_to("ALPHA")), 1) << where;
        EXPECT_LE(files_in(league.hub_to("ALPHA")), 2) << where;
        EXPECT_EQ(dot_files(league.root.path()), std::vector<std::string> {}) << where;
        const auto status = nlohmann::json::parse(run_quorvel("league status --json", league.hub).out);
        EXPECT_EQ(status["links"][0]["in"], status_before["links"][0]["in"].get<int>() + 3) << where;
        EXPECT_EQ(status["links"][0]["held"], 0) << where;
        EXPECT_EQ(status["links"][1]["waiting"], 1) << where;
        EXPECT_EQ(run_quorvel("check", league.hub).code, 0) << where;

        league.carry();
        ASSERT_EQ(run_quorvel("league sync", league.beta).code, 0) << where;
        EXPECT_EQ(games_on(league.beta), "moves 11-15;") << where;
    });
    EXPECT_GT(kills, 10);
}

} // namespace
} // namespace quorvel
