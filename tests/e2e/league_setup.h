// Three boards set up for a league by the sysops' commands, as the guide
// tells them: the hub HUB creates SPRING27 and adds ALPHA and BETA, which
// join with their codes. Each board's program directory holds a data file;
// the hub's folders for a member are to-TAG and from-TAG, a member's out and
// in. carry() plays the mailer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "datafile/data_file_fixture.h"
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

    // The actions the board's action log kept, one line each.
    static std::string kept(const std::string& board) {
        std::ifstream in(board + "quorvel.lgt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace quorvel::testing
