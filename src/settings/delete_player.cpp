// Deleting a player: the dialogue and the removal, which takes out the
// player's challenges, then his games, then whatever games of his the game
// list still holds open, and last his record.
#include "settings/delete_player.h"

#include <cstdint>
#include <string>

#include "checkers/board.h"
#include "checkers/game_lists.h"
#include "core/visit.h"
#include "datafile/activity_log.h"
#include "datafile/journal.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "players/challenges.h"
#include "players/player_list.h"
#include "players/player_records.h"
#include "players/player_search.h"
#include "terminal/line_entry.h"
#include "terminal/screen.h"
#include "terminal/visit_store.h"

namespace quorvel::settings {

namespace {

constexpr int k_name_entry_length = 30;

using terminal::show_message;

// The player of the number, from the player list.
bool find_by_number(int user_number, PlayerRecord& found) {
    return datafile::find_player_by_number(visit_store(), user_number, found);
}

// The sysop's own record may be the one written.
void write_other(PlayerRecord& other) {
    visit_store().write(other.record_number, other);
    players::reload_caller_record();
}

// Clears the first slot holding `value`; false when none does.
bool clear_slot(PlayerRecord& player, std::uint16_t value) {
    for (std::uint16_t& slot : player.slots) {
        if (slot == value) {
            slot = 0;
            return true;
        }
    }
    return false;
}

// The other player's slot for the challenge, or for the game an accepted
// challenge of the player made, is cleared; the challenge is released.
void withdraw_challenges(PlayerRecord& player) {
    for (std::uint16_t& slot : player.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        players::read_challenge(n, challenge);
        PlayerRecord other;
        if (challenge.challengee == player.user_number) {
            if (find_by_number(challenge.challenger, other) && clear_slot(other, slot)) write_other(other);
        } else if (challenge.answer == 'A') {
            // The challengee holds the game already.
            const auto game = static_cast<std::uint16_t>(challenge.game_record);
            if (find_by_number(challenge.challengee, other) && clear_slot(other, game)) write_other(other);
            datafile::close_game(visit_store(), game);
        } else if (challenge.answer == 0) {
            if (find_by_number(challenge.challengee, other) && clear_slot(other, slot)) write_other(other);
        }
        // A rejected challenge the player issued is in no other slot.
        visit_store().free(n);
        players::reload_caller_record();
        slot = 0;
    }
}

// An opponent who challenged the player and has not seen the acceptance
// holds the challenge instead of the game: it goes, with his slot.
void release_accepted_challenge(PlayerRecord& opponent, int game) {
    for (std::uint16_t& slot : opponent.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        players::read_challenge(n, challenge);
        if (challenge.game_record != game) continue;
        visit_store().free(n);
        players::reload_caller_record();
        slot = 0;
        write_other(opponent);
        return;
    }
}

// Running games leave the opponent's slots and are closed. An ended game
// is left open here: its opponent may still hold it, and closing it before
// his slot is cleared would let it be recycled under his slot.
void take_games(PlayerRecord& player) {
    for (std::uint16_t& slot : player.slots) {
        if (!checkers::holds_game(slot)) continue;
        GameRecord game;
        datafile::read_game(visit_store(), slot, game);
        if (game.result == checkers::k_result_running) {
            const int opponent = game.red_number == player.user_number ? game.black_number : game.red_number;
            PlayerRecord other;
            if (find_by_number(opponent, other)) {
                if (clear_slot(other, slot))
                    write_other(other);
                else
                    release_accepted_challenge(other, slot);
            }
            datafile::close_game(visit_store(), slot);
        }
        slot = 0;
    }
}

// Every game of the player in the game list: a slot the other player still
// holds for it is cleared, and the game is closed to expire at once.
void close_games(const PlayerRecord& player) {
    for (const GameRecord& game : visit_store().list<GameRecord>(type_game)) {
        const int n = game.record_number;
        const bool red = game.red_number == player.user_number;
        if (red || game.black_number == player.user_number) {
            PlayerRecord other;
            if (game.closed == 0 && find_by_number(red ? game.black_number : game.red_number, other) &&
                clear_slot(other, static_cast<std::uint16_t>(n)))
                write_other(other);
            // Also an ended game the player had not seen: nobody holds it now.
            datafile::close_game(visit_store(), n);
        }
    }
}

// The name typed after the question; "?" alone lists every player and asks
// again. Empty when the sysop typed none.
std::string ask_name() {
    std::string entry;
    for (;;) {
        show_message({"", "Which player would you", "like to delete?", "", "('?' for a list of players)"});
        entry.clear();
        terminal::edit_line(entry, k_name_entry_length, terminal::k_field_text);
        if (entry != "?") return entry;
        players::list_players(players::PlayerList::all);
    }
}

} // namespace

void delete_player() {
    const std::string name = ask_name();
    if (name.empty()) return;
    visit.show_slot_counts = true;
    PlayerRecord player;
    const int found = players::find_player(0, name, player, "Delete (Y/N/Q)", 1);
    if (found == 1 && player.user_number == visit.door.user_number) {
        show_message({"", "You can't delete yourself!"});
        terminal::wait_space();
    } else if (found == 1) {
        remove_player(player);
    } else if (found == 0) {
        show_message({"", "Sorry there is no", name, "playing Quorvel!"});
        terminal::wait_space();
    }
    visit.show_slot_counts = false;
}

void remove_player(PlayerRecord& player) {
    datafile::Store::Action whole(visit_store()); // the player goes with everything of his, or not at all
    // The sysop's record is read back after every write of another player's;
    // what he changed in memory only (his pieces) goes to the file first.
    PlayerRecord& caller = visit.caller_record;
    visit_store().write(caller.record_number, caller);

    withdraw_challenges(player);
    take_games(player);
    close_games(player);
    visit_store().free(player.record_number);
    datafile::log_player_event(visit_store(), "player deleted by the sysop:", player.user_number, player.name);
    players::reload_caller_record();
}

} // namespace quorvel::settings
