// Boards of a league with data files and players who act as callers would,
// through the game's actions: they challenge players of other boards,
// answer challenges, move by a simple rule (the longest capture, else a
// step, the choice among equals seeded), offer and answer draws, resign,
// and write messages. Each board's turn is a league round, the players'
// actions, and a second round, as a visit's start and end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "datafile/data_file_fixture.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "game/board.h"
#include "game/challenge_actions.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/move_action.h"
#include "game/move_chain.h"
#include "game/note_actions.h"
#include "league/ledger.h"
#include "league/league_fixture.h"
#include "league/round.h"
#include "tools/check_file.h"
#include "tools/data_image.h"

namespace quorvel::testing {

// Writes a data file of `players` players P1, P2 ... into each board.
inline void add_players(const std::vector<LeagueBoard>& boards, int players) {
    for (const LeagueBoard& board : boards) {
        FileBuilder file;
        file.header.max_games = 24;
        for (int user = 1; user <= players; ++user)
            file.add(make_player(user, ("P" + std::to_string(user)).c_str()));
        std::ofstream(board.directory + "QUORVEL.DAT", std::ios::binary) << file.bytes();
    }
}

// The board's data file, open as a visit opens it while this lives.
struct BoardFile {
    explicit BoardFile(const LeagueBoard& board) { store.open(board.directory + "quorvel"); }
    ~BoardFile() { store.close(); }
    BoardFile(const BoardFile&) = delete;
    BoardFile& operator=(const BoardFile&) = delete;
    datafile::Store store;
};

inline league::Ledger ledger_of(const LeagueBoard& board) {
    league::Ledger ledger;
    EXPECT_EQ(league::load_ledger(board.directory, ledger), "");
    return ledger;
}

// The player whose league id (Name@TAG) is in the roster of the board in
// `directory`, as the board's data file holds him.
inline PlayerRecord roster_player(datafile::Store& store, const std::string& directory, const std::string& id) {
    league::Ledger ledger;
    EXPECT_EQ(league::load_ledger(directory, ledger), "");
    const league::RosterEntry* entry = league::roster_entry(ledger, id);
    PlayerRecord player {};
    EXPECT_TRUE(entry && datafile::find_player_by_number(store, entry->user_number, player)) << id;
    return player;
}

// The board's player `user` challenges the player `id` of another board.
inline void challenge(datafile::Store& store, const std::string& directory, int user, const std::string& id,
                      char colour = game::k_coin_toss) {
    PlayerRecord challenger {};
    ASSERT_TRUE(datafile::find_player_by_number(store, user, challenger)) << user;
    PlayerRecord challengee = roster_player(store, directory, id);
    ASSERT_EQ(game::issue_challenge(store, challenger, challengee, colour).refusal, game::ChallengeRefusal::none) << id;
}

// The faults `check` finds in the board's data file.
inline std::vector<std::string> file_faults(const LeagueBoard& board) {
    tools::DataImage image;
    std::ifstream in(board.directory + "QUORVEL.DAT", std::ios::binary);
    image.bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> texts;
    for (const tools::Fault& fault : tools::find_faults(image)) texts.push_back(fault.text);
    return texts;
}

// Every legal move of the colour on the stored board.
inline std::vector<MoveEntry> legal_moves(const checkers::Board& board, std::uint8_t colour) {
    std::vector<MoveEntry> moves;
    const auto legal = [&](const MoveEntry& move) {
        checkers::Board copy;
        std::copy(board, board + checkers::k_squares, copy);
        return game::play_move(move, colour, copy);
    };
    // Jumps from `square`, `steps` landings made so far.
    std::function<void(MoveEntry, int, int)> jumps = [&](MoveEntry move, int square, int steps) {
        bool longer = false;
        for (int dr : {-2, 2})
            for (int dc : {-2, 2}) {
                const int row = checkers::row_of(square) + dr, column = checkers::column_of(square) + dc;
                if (row < 0 || row > 7 || column < 0 || column > 7 || steps >= 4) continue;
                MoveEntry next = move;
                next.landing_squares[steps] = static_cast<std::uint8_t>(row * 8 + column);
                next.capture_flag = 1;
                if (!legal(next)) continue;
                longer = true;
                jumps(next, row * 8 + column, steps + 1);
            }
        if (!longer && steps > 0) moves.push_back(move);
    };
    for (int square = 0; square < checkers::k_squares; ++square) {
        if (checkers::colour_of(board[square]) != colour) continue;
        MoveEntry start {};
        start.start_square = static_cast<std::uint8_t>(square);
        jumps(start, square, 0);
    }
    if (!moves.empty()) return moves;
    for (int square = 0; square < checkers::k_squares; ++square) {
        if (checkers::colour_of(board[square]) != colour) continue;
        for (int dr : {-1, 1})
            for (int dc : {-1, 1}) {
                const int row = checkers::row_of(square) + dr, column = checkers::column_of(square) + dc;
                if (row < 0 || row > 7 || column < 0 || column > 7) continue;
                MoveEntry move {};
                move.start_square = static_cast<std::uint8_t>(square);
                move.landing_squares[0] = static_cast<std::uint8_t>(row * 8 + column);
                if (legal(move)) moves.push_back(move);
            }
    }
    return moves;
}

struct Habits {
    double refuse = 0.1, resign = 0.01, offer_draw = 0.02, accept_draw = 0.5, message = 0.05;
    int resign_after = 40; // moves; past them a player to move resigns
    int games_each = 2;    // challenges a player has out or games under way at most
};

// What one player does at a visit, in every slot.
inline void play_slots(datafile::Store& store, int record_number, std::mt19937& random, const Habits& habits) {
    std::uniform_real_distribution<double> chance(0, 1);
    PlayerRecord player {};
    store.read(record_number, player);
    for (int s = 0; s < k_slot_count; ++s) {
        store.read(record_number, player);
        const std::uint16_t slot = player.slots[s];
        if (slot == 0) continue;
        if (!game::holds_game(slot)) {
            const int n = slot & ~k_challenge_mark;
            ChallengeRecord challenge {};
            store.read(n, challenge);
            if (challenge.challengee == player.user_number && !game::is_answered(challenge))
                game::answer_challenge(store, player, n, chance(random) >= habits.refuse);
            else if (challenge.challenger == player.user_number && game::is_answered(challenge))
                game::take_answer(store, player, n);
            continue;
        }
        GameRecord g {};
        store.read(slot, g);
        if (g.result != game::k_result_running) {
            game::close_ended_game(store, g, player);
            continue;
        }
        const game::Side side = game::side_of(g, player.user_number);
        if (g.draw_state == (side == game::Side::red ? game::k_black_offers_draw : game::k_red_offers_draw)) {
            game::answer_draw(store, g, player, chance(random) < habits.accept_draw);
            continue;
        }
        if (g.draw_state == (side == game::Side::red ? game::k_red_refused_draw : game::k_black_refused_draw))
            game::withdraw_draw(store, g); // the refusal is seen
        if (!game::to_move(g, player.user_number)) continue;
        if (chance(random) < habits.message) game::add_note(store, g, game::own_chain(g, player.user_number, true), "good luck");
        if (g.move_count >= habits.resign_after || chance(random) < habits.resign) {
            game::resign(store, g, player);
            continue;
        }
        if (g.draw_state == game::k_no_draw_offer && chance(random) < habits.offer_draw) {
            game::offer_draw(store, g, player);
            continue;
        }
        const std::vector<MoveEntry> moves =
            legal_moves(g.board, side == game::Side::red ? checkers::COLOUR_RED : checkers::COLOUR_BLACK);
        if (moves.empty()) continue;
        game::make_move(store, g, player, moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)]);
    }
}

// The user numbers of the other boards' players the board's data file
// holds: those of its roster.
inline std::vector<int> remote_players(datafile::Store& store) {
    std::vector<int> numbers;
    for (const PlayerRecord& player : store.list<PlayerRecord>(type_player))
        if (player.user_number <= -2) numbers.push_back(player.user_number);
    return numbers;
}

// A player with room challenges one of the `remote` players.
inline bool challenge_someone(datafile::Store& store, int record_number, const std::vector<int>& remote, std::mt19937& random,
                              const Habits& habits) {
    PlayerRecord player {};
    store.read(record_number, player);
    int held = 0;
    for (std::uint16_t slot : player.slots) held += slot != 0;
    if (held >= habits.games_each || remote.empty()) return false;
    PlayerRecord opponent {};
    const int number = remote[std::uniform_int_distribution<std::size_t>(0, remote.size() - 1)(random)];
    if (!datafile::find_player_by_number(store, number, opponent)) return false;
    const char colours[] = {game::k_challenger_black, game::k_challenger_red, game::k_coin_toss};
    return game::issue_challenge(store, player, opponent, colours[random() % 3]).refusal == game::ChallengeRefusal::none;
}

// The records of the board's own players.
inline std::vector<int> local_players(datafile::Store& store) {
    std::vector<int> records;
    for (const PlayerRecord& player : store.list<PlayerRecord>(type_player))
        if (player.user_number >= 1) records.push_back(player.record_number);
    return records;
}

} // namespace quorvel::testing
