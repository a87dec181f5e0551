// Boards of a league laid out in one temporary folder, as "league create",
// "add-board" and "join" leave them: board 0 is the hub HUB, the others
// members B01, B02 ... each linked to the hub with a key of its own. Each
// board has a program directory; the hub's folders for a member are
// hub/to-B01 and hub/from-B01, a member's hub folders B01/out and B01/in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "league/outbox.h"
#include "league/state.h"
#include "support/visit_run.h"

namespace quorvel::testing {

struct LeagueBoard {
    std::string directory; // ends in '/'
    league::Board board;
};

inline league::Board numbered_board(int n) {
    if (n == 0) return {"21:1/100@league", "HUB"};
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    return {"21:1/" + std::to_string(100 + n) + "@league", "B" + number};
}

inline std::vector<LeagueBoard> lay_out_star(const TempDir& dir, int boards, const std::string& name = "SPRING27") {
    std::vector<LeagueBoard> laid;
    league::LeagueState hub;
    hub.league = name;
    hub.self = numbered_board(0);
    hub.hub = true;
    for (int n = 0; n < boards; ++n) {
        const league::Board board = numbered_board(n);
        const std::string directory = dir.path() + (n == 0 ? std::string("hub") : board.tag) + "/";
        std::filesystem::create_directories(directory);
        laid.push_back({directory, board});
        if (n == 0) continue;
        const league::Key key = league::new_key();
        league::Link to_member;
        to_member.board = board;
        to_member.key = key;
        to_member.outbox = laid[0].directory + "to-" + board.tag;
        to_member.inbox = laid[0].directory + "from-" + board.tag;
        hub.links.push_back(to_member);
        league::LeagueState member;
        member.league = name;
        member.self = board;
        league::Link to_hub;
        to_hub.board = hub.self;
        to_hub.key = key;
        to_hub.outbox = directory + "out";
        to_hub.inbox = directory + "in";
        member.links.push_back(to_hub);
        for (const auto& folder : {to_member.outbox, to_member.inbox, to_hub.outbox, to_hub.inbox})
            std::filesystem::create_directories(folder);
        EXPECT_TRUE(league::save_state(directory, member));
    }
    EXPECT_TRUE(league::save_state(laid[0].directory, hub));
    return laid;
}

// The mailer at its simplest: every packet file in `from` moved to `to`.
inline int carry(const std::string& from, const std::string& to) {
    int moved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename();
        if (!entry.is_regular_file() || name[0] == '.') continue;
        std::filesystem::rename(entry.path(), to + "/" + name);
        ++moved;
    }
    return moved;
}

// Every packet of the star carried one hop: members' outboxes to the hub,
// the hub's to the members.
inline int carry_all(const std::vector<LeagueBoard>& boards) {
    int moved = 0;
    for (std::size_t n = 1; n < boards.size(); ++n) {
        moved += carry(boards[n].directory + "out", boards[0].directory + "from-" + boards[n].board.tag);
        moved += carry(boards[0].directory + "to-" + boards[n].board.tag, boards[n].directory + "in");
    }
    return moved;
}

inline league::LeagueState state_of(const LeagueBoard& board) {
    league::LeagueState state;
    EXPECT_EQ(league::load_state(board.directory, state), "");
    return state;
}

// Place `place` of the game "FROM-TO" that board `from` sends to `to`: an
// action for the transport alone, which no game side here makes; its
// position is its place.
inline league::Action test_action(const LeagueBoard& from, const LeagueBoard& to, std::int64_t place) {
    return {from.board, to.board, from.board.tag + "-" + to.board.tag, place, "test " + std::to_string(place),
            std::to_string(place)};
}

} // namespace quorvel::testing
