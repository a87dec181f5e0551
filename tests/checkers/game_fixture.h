// Games in play: a visit of Rita Red (user 7) with Bert Black (user 9) in
// the data file, games between them stored with a position or with a real
// move history, the caller switched between the two players, and a run of
// a dialogue with typed keys whose screen is read at the last wait.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "checkers/board_display_fixture.h"
#include "checkers/move_list.h"
#include "checkers/position.h"
#include "checkers/view.h"
#include "datafile/data_file_fixture.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "players/player_records.h"
#include "players/player_search.h"
#include "terminal/terminal.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

class GamePlay : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        players::reload_caller_record(); // Bert's record was linked after it
        visit.caller_record.blink_delay = 0;
        write_caller();
        // Bert gets the settings a new player starts with.
        PlayerRecord bert {};
        players::find_player(k_black_player, "", bert, "", 0);
        std::memcpy(bert.piece_chars, "OoXx", 5);
        std::memcpy(bert.team_identifiers, "    ", 5);
        bert.option_bits = k_show_captured;
        visit_store().write(bert.record_number, bert);
    }

    void write_caller() { visit_store().write(visit.caller_record.record_number, visit.caller_record); }

    // A game of Rita (red) and Bert (black) with the pieces in red's
    // orientation, in both players' first free slots; it becomes the
    // current game with the view loaded. `history` is stored as the moves
    // made, without being played.
    int add_game(const char* pieces, char to_move, const std::vector<MoveEntry>& history = {}) {
        GameRecord game {};
        game.record_type = type_game;
        game.red_number = k_red_player;
        game.black_number = k_black_player;
        game.started_time = static_cast<StoredTime>(fake.wall);
        game.to_move = to_move;
        set_position(game.board, pieces);
        set_filler(game, type_game);
        return store_game(game, history);
    }

    // A game played from the start position through the moves.
    int add_played_game(const std::vector<std::string>& moves) {
        GameRecord game {};
        game.record_type = type_game;
        game.red_number = k_red_player;
        game.black_number = k_black_player;
        game.started_time = static_cast<StoredTime>(fake.wall);
        checkers::set_start_position(game.board);
        std::vector<MoveEntry> history;
        for (const std::string& move : moves) {
            history.push_back(move_entry(move));
            play(game.board, history.back());
        }
        game.to_move = moves.size() % 2 == 0 ? 'B' : 'R';
        set_filler(game, type_game);
        return store_game(game, history);
    }

    // The caller becomes this player, with his record as the file holds it.
    void become(int user_number) {
        visit.door.user_number = static_cast<std::int16_t>(user_number);
        std::strcpy(visit.door.user_name, user_number == k_red_player ? "Rita Red" : "Bert Black");
        players::find_player(user_number, "", visit.caller_record, "", 0);
        visit.caller_record.blink_delay = 0;
        terminal::state().screen = terminal::ScreenState {};
    }

    // Runs the step with the keys typed; exit_code tells how it ended (-1:
    // it returned).
    void run(const std::string& keys, const std::function<void()>& step) {
        fake.type_on_line(keys);
        exit_code = exit_code_of(step);
    }
    // The same, the line hanging up at the first wait after the keys, which
    // ends the visit. The screen as the caller saw it at that wait.
    Screen run_until_wait(const std::string& keys, const std::function<void()>& step) {
        fake.type_on_line(keys);
        fake.pause(1000);
        fake.hang_up();
        exit_code = exit_code_of(step);
        const std::string& sent = fake.line_output;
        return screen_of(sent.substr(0, sent.find("\r\n\r\n\r\r\nQUORVEL: lost carrier")));
    }
    // The caller's screen after the output kept so far, or only up to the
    // first `text` in it (the text included).
    Screen seen() { return screen_of(fake.line_output); }
    Screen seen_until(const std::string& text) {
        const std::size_t at = fake.line_output.find(text);
        return screen_of(fake.line_output.substr(0, at == std::string::npos ? at : at + text.size()));
    }
    static Screen screen_of(const std::string& bytes) {
        Screen screen;
        screen.feed(bytes);
        return screen;
    }

    // Records as the file holds them, also after the visit has ended.
    template <class Record>
    Record stored(int n) {
        return record_at<Record>(stored_data(dir), n);
    }
    std::string data_file() { return stored_data(dir); }

    int player_record(int user_number) {
        PlayerRecord found {};
        players::find_player(user_number, "", found, "", 0);
        return found.record_number;
    }

    int exit_code = -1;

private:
    int store_game(GameRecord& game, const std::vector<MoveEntry>& history) {
        game.move_count = static_cast<std::int16_t>(history.size());
        int previous = 0;
        for (std::size_t i = 0; i < history.size(); i += k_moves_per_record) {
            MoveRecord moves {};
            moves.record_type = type_move;
            for (std::size_t k = i; k < history.size() && k < i + k_moves_per_record; ++k)
                moves.move_entries[moves.entry_count++] = history[k];
            const int n = visit_store().add(moves);
            if (previous == 0) {
                game.first_move_record = static_cast<std::int16_t>(n);
            } else {
                MoveRecord link = stored<MoveRecord>(previous);
                link.next_move_record = static_cast<std::int16_t>(n);
                visit_store().write(previous, link);
            }
            previous = n;
        }
        const int n = datafile::new_game_record(visit_store(), game);
        for (int user : {k_red_player, k_black_player}) {
            PlayerRecord player {};
            players::find_player(user, "", player, "", 0);
            player.slots[datafile::find_free_slot(player)] = static_cast<std::uint16_t>(n);
            visit_store().write(player.record_number, player);
        }
        players::find_player(visit.door.user_number, "", visit.caller_record, "", 0);
        visit.caller_record.blink_delay = 0;
        visit_store().read(n, visit.current_game);
        checkers::load_view(visit.view, visit.current_game.board);
        return n;
    }
};

} // namespace quorvel::testing
