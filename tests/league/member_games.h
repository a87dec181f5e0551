// Two members and the hub with two players each, whose players act as
// callers would between the visits' league rounds, and what they see: the
// fixture of the league games' tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "datafile/player_lookup.h"
#include "game/note_actions.h"
#include "game/notation.h"
#include "league/league_games.h"
#include "support/fake_platform.h"

namespace quorvel::testing {

inline MoveEntry move(const char* text) {
    MoveEntry entry {};
    EXPECT_TRUE(checkers::parse_move(text, entry)) << text;
    return entry;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// HUB, B01 and B02, two players each (P1, P2); the clock a fake one.
class MemberGames : public ::testing::Test {
protected:
    void SetUp() override {
        fake.wall = 1800000000;
        platform::install(&fake);
        boards = lay_out_star(dir, 3);
        add_players(boards, 2);
        quiet();
    }
    void TearDown() override {
        file.reset();
        platform::install(nullptr);
    }
    datafile::Store& store() { return file->store; }
    void open(int board) { file = std::make_unique<BoardFile>(boards[board]); }
    void close() { file.reset(); }

    // A visit's round on the board, with what its players do between.
    void visit_board(int board, const std::function<void()>& act = {}) {
        open(board);
        const league::RoundResult result = league::league_round(store(), boards[board].directory, fake.wall);
        EXPECT_EQ(result.fault, "");
        if (act) act();
        league::league_round(store(), boards[board].directory, fake.wall);
        close();
    }
    // Rounds and a mailer that loses nothing, until nothing moves.
    void quiet() {
        for (int i = 0; i < 12; ++i) {
            for (int board = 0; board < 3; ++board) visit_board(board);
            if (carry_all(boards) == 0 && i > 2) return;
            fake.wall += 60;
        }
    }
    template <class Record>
    Record read(int n) {
        Record record {};
        store().read(n, record);
        return record;
    }
    PlayerRecord player(int user) {
        PlayerRecord record {};
        EXPECT_TRUE(datafile::find_player_by_number(store(), user, record)) << user;
        return record;
    }
    int number_of(int board, const std::string& id) {
        const league::RosterEntry* entry = league::roster_entry(ledgers[board] = ledger_of(boards[board]), id);
        return entry ? entry->user_number : 0;
    }
    // P1 of B01 challenges P1 of B02 (who plays black: the challenger chose
    // red), and B02's P1 accepts; the game's record on each member.
    void start_game(int& on_b01, int& on_b02) { start_game(1, 2, on_b01, on_b02); }
    // The same between the P1 of two boards, the second the game's home.
    void start_game(int challenger, int home, int& on_challenger, int& on_home) {
        const int remote = number_of(challenger, "P1@" + boards[home].board.tag);
        visit_board(challenger, [&] {
            PlayerRecord ann = player(1), bob = player(remote);
            ASSERT_EQ(game::issue_challenge(store(), ann, bob, game::k_challenger_red).refusal, game::ChallengeRefusal::none);
        });
        quiet();
        visit_board(home, [&] {
            PlayerRecord bob = player(1);
            for (std::uint16_t slot : bob.slots)
                if (slot & k_challenge_mark) on_home = game::answer_challenge(store(), bob, slot & ~k_challenge_mark, true).game;
        });
        quiet();
        visit_board(challenger, [&] {
            PlayerRecord ann = player(1);
            for (std::uint16_t slot : ann.slots)
                if (slot & k_challenge_mark) {
                    ASSERT_TRUE(game::take_answer(store(), ann, slot & ~k_challenge_mark));
                }
            for (std::uint16_t slot : player(1).slots)
                if (slot != 0 && slot != on_challenger) on_challenger = slot;
        });
    }
    // The player `user` of the board moves in game record n.
    void play(int board, int n, int user, const char* text) {
        visit_board(board, [&] {
            GameRecord g = read<GameRecord>(n);
            PlayerRecord p = player(user);
            ASSERT_NE(game::make_move(store(), g, p, move(text)), game::MoveOutcome::illegal) << text;
        });
    }
    // The player `user` resigns game record n on the open board.
    void resign(int n, int user) {
        GameRecord g = read<GameRecord>(n);
        PlayerRecord p = player(user);
        ASSERT_EQ(game::resign(store(), g, p), game::EndOutcome::done);
    }
    // The player `user` of the open board writes a message in game record n.
    void write_message(int n, int user, const std::string& text) {
        GameRecord g = read<GameRecord>(n);
        game::add_note(store(), g, game::own_chain(g, player(user).user_number, true), text);
    }
    // The texts of the messages he has sent that are still offered to unsend.
    std::vector<std::string> unsendable(int n, int user) {
        const GameRecord g = read<GameRecord>(n);
        std::vector<std::string> texts;
        NoteRecord note {};
        for (int r = g.note_chains[game::own_chain(g, player(user).user_number, true)]; r != 0 && game::read_note(store(), r, note);
             r = note.next_note)
            texts.push_back(note.text);
        return texts;
    }
    // He unsends his message of that text.
    void unsend(int n, int user, const std::string& text) {
        GameRecord g = read<GameRecord>(n);
        NoteRecord note {};
        for (int r = g.note_chains[game::own_chain(g, player(user).user_number, true)], previous = 0;
             r != 0 && game::read_note(store(), r, note); previous = r, r = note.next_note)
            if (text == note.text) return game::remove_note(store(), g, r, previous);
        ADD_FAILURE() << "no message " << text;
    }
    // He opens the game and is shown his opponent's messages, which go.
    std::vector<std::string> read_messages(int n, int user) {
        GameRecord g = read<GameRecord>(n);
        const int chain = game::own_chain(g, player(user).user_number, true) == game::k_messages_from_red
                              ? game::k_messages_from_black
                              : game::k_messages_from_red;
        std::vector<std::string> texts;
        NoteRecord note {};
        for (int r = g.note_chains[chain]; r != 0 && game::read_note(store(), r, note); r = note.next_note) {
            texts.push_back(note.text);
            store().free(r);
        }
        g.note_chains[chain] = 0;
        store().write(g.record_number, g);
        return texts;
    }
    std::vector<std::string> logged(int board, const std::string& id) {
        std::vector<std::string> texts;
        const league::Ledger ledger = ledger_of(boards[board]);
        for (const league::LeagueGame& game : ledger.games)
            if (game.id == id)
                for (const league::Logged& l : game.actions) {
                    nlohmann::json text = nlohmann::json::parse(l.text);
                    text.erase("seen");
                    texts.push_back(text.dump() + " " + l.position);
                }
        return texts;
    }
    league::LeagueGame game_of(int board, const std::string& id) {
        for (const league::LeagueGame& game : ledger_of(boards[board]).games)
            if (game.id == id) return game;
        ADD_FAILURE() << "no game " << id;
        return {};
    }

    TempDir dir;
    FakePlatform fake;
    std::vector<LeagueBoard> boards;
    league::Ledger ledgers[3];
    std::unique_ptr<BoardFile> file;
};

} // namespace quorvel::testing
