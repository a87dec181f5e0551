// Three boards set up for a league by the sysops' commands, as the guide
// tells them: the hub HUB creates SPRING27 and adds ALPHA and BETA, which
// join with their codes. Each board's program directory holds a data file;
// the hub's folders for a member are to-TAG and from-TAG, a member's out and
// in. carry() plays the mailer. The boards' players (give_players) act on
// their data files in the test's process, through the game's actions, as
// visits would; the sysops' syncs take those actions up.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "datafile/data_file_fixture.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "league/league_games.h"
#include "support/league_run.h"
#include "support/visit_run.h"

namespace quorvel::testing {

struct LeagueOfThree {
    TempDir root;
    std::string hub = root.path() + "hub/";
    std::string alpha = root.path() + "alpha/";
    std::string beta = root.path() + "beta/";

    std::string hub_to(const std::string& tag) const { return hub + "to-" + tag; }
    std::string hub_from(const std::string& tag) const { return hub + "from-" + tag; }

    void set_up() {
        for (const std::string& board : {hub, alpha, beta}) {
            std::filesystem::create_directories(board);
            std::ofstream(board + "QUORVEL.DAT", std::ios::binary) << bytes_of(default_header());
        }
        ASSERT_EQ(run_quorvel("league create SPRING27 --address 21:1/100@league --tag HUB", hub).code, 0);
        join("alpha", "ALPHA", "21:1/200@league", alpha);
        join("beta", "BETA", "21:1/300@league", beta);
    }

    void join(const std::string& name, const std::string& tag, const std::string& address, const std::string& board) {
        const CommandRun added = run_quorvel("league add-board --address " + address + " --tag " + name + " --outbox " +
                                                 hub_to(tag) + " --inbox " + hub_from(tag),
                                             hub);
        ASSERT_EQ(added.code, 0) << added.err;
        ASSERT_EQ(added.out.back(), '\n');
        const std::string code = added.out.substr(0, added.out.size() - 1);
        ASSERT_EQ(code.find('\n'), std::string::npos) << "the join code alone: " << added.out;
        const CommandRun joined = run_quorvel("league join " + code + " --address " + address + " --tag " + tag +
                                                  " --outbox " + board + "out --inbox " + board + "in",
                                              board);
        ASSERT_EQ(joined.code, 0) << joined.err;
    }

    // Every packet file moved one hop on, as the mailer does after a session.
    int carry() const {
        int moved = 0;
        for (const auto& [from, to] : {std::pair {alpha + "out", hub_from("ALPHA")}, std::pair {beta + "out", hub_from("BETA")},
                                       std::pair {hub_to("ALPHA"), alpha + "in"}, std::pair {hub_to("BETA"), beta + "in"}})
            for (const auto& entry : std::filesystem::directory_iterator(from))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                    std::filesystem::rename(entry.path(), to + "/" + entry.path().filename().string());
                    ++moved;
                }
        return moved;
    }

    // Hal on the hub, Ann and Amy on ALPHA, Bob on BETA: players 1 (and 2).
    void give_players() const {
        for (const auto& [board, names] : {std::pair {hub, std::vector<const char*> {"Hal"}},
                                           std::pair {alpha, std::vector<const char*> {"Ann", "Amy"}},
                                           std::pair {beta, std::vector<const char*> {"Bob"}}}) {
            FileBuilder file;
            for (std::size_t i = 0; i < names.size(); ++i) file.add(make_player(static_cast<int>(i) + 1, names[i]));
            std::ofstream(board + "QUORVEL.DAT", std::ios::binary) << file.bytes();
        }
    }

    // Syncs on every board and the mailer, until nothing moves.
    void settle() const {
        for (int i = 0; i < 12; ++i) {
            for (const std::string& board : {hub, alpha, beta}) ASSERT_EQ(run_quorvel("league sync", board).code, 0) << board;
            if (carry() == 0) return;
        }
        FAIL() << "the league did not come to rest";
    }

    // What the board's players do on its data file.
    static void act(const std::string& board, const std::function<void(datafile::Store&)>& play) {
        datafile::Store store;
        ASSERT_TRUE(store.open(board + "quorvel"));
        play(store);
        store.close();
    }

    static PlayerRecord player(datafile::Store& store, int user) {
        PlayerRecord record {};
        EXPECT_TRUE(datafile::find_player_by_number(store, user, record)) << user;
        return record;
    }

    static league::Ledger ledger(const std::string& board) {
        league::Ledger ledger;
        EXPECT_EQ(league::load_ledger(board, ledger), "");
        return ledger;
    }
};

} // namespace quorvel::testing
