// Removing a player: his challenges, then his games, then whatever games of
// his the game list still holds open, and last his record.
#include "game/player_removal.h"

#include <cstdint>

#include "datafile/activity_log.h"
#include "datafile/journal.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_record.h"

namespace quorvel::game {

namespace {

int first_game() {
    HeaderRecord header;
    datafile::read_record(0, header);
    return header.list_head[type_game];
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
        read_challenge(n, challenge);
        PlayerRecord other;
        if (challenge.challengee == player.user_number) {
            if (datafile::find_player_by_number(challenge.challenger, other) && clear_slot(other, slot))
                datafile::write_record(other.record_number, other);
        } else if (challenge.answer == k_accepted) {
            // The challengee holds the game already.
            const auto game = static_cast<std::uint16_t>(challenge.game_record);
            if (datafile::find_player_by_number(challenge.challengee, other) && clear_slot(other, game))
                datafile::write_record(other.record_number, other);
            datafile::close_game(game);
        } else if (challenge.answer == 0) {
            if (datafile::find_player_by_number(challenge.challengee, other) && clear_slot(other, slot))
                datafile::write_record(other.record_number, other);
        }
        // A rejected challenge the player issued is in no other slot.
        datafile::free_record(n);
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
        read_challenge(n, challenge);
        if (challenge.game_record != game) continue;
        datafile::free_record(n);
        slot = 0;
        datafile::write_record(opponent.record_number, opponent);
        return;
    }
}

// Running games leave the opponent's slots and are closed. An ended game
// is left open here: its opponent may still hold it, and closing it before
// his slot is cleared would let it be recycled under his slot.
void take_games(PlayerRecord& player) {
    for (std::uint16_t& slot : player.slots) {
        if (!holds_game(slot)) continue;
        GameRecord game;
        datafile::read_game(slot, game);
        if (game.result == k_result_running) {
            const int opponent = player_of(game, other_side(side_of(game, player.user_number)));
            PlayerRecord other;
            if (datafile::find_player_by_number(opponent, other)) {
                if (clear_slot(other, slot))
                    datafile::write_record(other.record_number, other);
                else
                    release_accepted_challenge(other, slot);
            }
            datafile::close_game(slot);
        }
        slot = 0;
    }
}

// Every game of the player in the game list: a slot the other player still
// holds for it is cleared, and the game is closed to expire at once.
void close_games(const PlayerRecord& player) {
    datafile::ListWalk walk;
    for (int n = first_game(); n != 0;) {
        GameRecord game;
        datafile::read_record(n, game);
        walk.step(n, &game);
        const Side side = side_of(game, player.user_number);
        if (side != Side::none) {
            PlayerRecord other;
            if (game.closed == 0 && datafile::find_player_by_number(player_of(game, other_side(side)), other) &&
                clear_slot(other, static_cast<std::uint16_t>(n)))
                datafile::write_record(other.record_number, other);
            // Also an ended game the player had not seen: nobody holds it now.
            datafile::close_game(n);
        }
        n = game.next_record;
    }
}

} // namespace

void remove_player(PlayerRecord& player) {
    datafile::ActionUnit whole; // the player goes with everything of his, or not at all
    withdraw_challenges(player);
    take_games(player);
    close_games(player);
    datafile::free_record(player.record_number);
    datafile::log_player_event("player deleted by the sysop:", player.user_number, player.name);
}

} // namespace quorvel::game
