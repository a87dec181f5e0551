// Removing a player: his challenges, then his games, then whatever games of
// his the game list still holds open, and last his record.
#include "game/player_removal.h"

#include <cstdint>

#include "datafile/activity_log.h"
#include "datafile/player_lookup.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_record.h"

namespace quorvel::game {

namespace {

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
void withdraw_challenges(datafile::Store& store, PlayerRecord& player) {
    for (std::uint16_t& slot : player.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        read_challenge(store, n, challenge);
        PlayerRecord other;
        if (challenge.challengee == player.user_number) {
            if (datafile::find_player_by_number(store, challenge.challenger, other) && clear_slot(other, slot))
                store.write(other.record_number, other);
        } else if (challenge.answer == k_accepted) {
            // The challengee holds the game already.
            const auto game = static_cast<std::uint16_t>(challenge.game_record);
            if (datafile::find_player_by_number(store, challenge.challengee, other) && clear_slot(other, game))
                store.write(other.record_number, other);
            datafile::close_game(store, game);
        } else if (challenge.answer == 0) {
            if (datafile::find_player_by_number(store, challenge.challengee, other) && clear_slot(other, slot))
                store.write(other.record_number, other);
        }
        // A rejected challenge the player issued is in no other slot.
        store.free(n);
        slot = 0;
    }
}

// An opponent who challenged the player and has not seen the acceptance
// holds the challenge instead of the game: it goes, with his slot.
void release_accepted_challenge(datafile::Store& store, PlayerRecord& opponent, int game) {
    for (std::uint16_t& slot : opponent.slots) {
        if (!(slot & k_challenge_mark)) continue;
        const int n = slot & ~k_challenge_mark;
        ChallengeRecord challenge;
        read_challenge(store, n, challenge);
        if (challenge.game_record != game) continue;
        store.free(n);
        slot = 0;
        store.write(opponent.record_number, opponent);
        return;
    }
}

// Running games leave the opponent's slots and are closed. An ended game
// is left open here: its opponent may still hold it, and closing it before
// his slot is cleared would let it be recycled under his slot.
void take_games(datafile::Store& store, PlayerRecord& player) {
    for (std::uint16_t& slot : player.slots) {
        if (!holds_game(slot)) continue;
        GameRecord game;
        datafile::read_game(store, slot, game);
        if (game.result == k_result_running) {
            const int opponent = player_of(game, other_side(side_of(game, player.user_number)));
            PlayerRecord other;
            if (datafile::find_player_by_number(store, opponent, other)) {
                if (clear_slot(other, slot))
                    store.write(other.record_number, other);
                else
                    release_accepted_challenge(store, other, slot);
            }
            datafile::close_game(store, slot);
        }
        slot = 0;
    }
}

// Every game of the player in the game list: a slot the other player still
// holds for it is cleared, and the game is closed to expire at once.
void close_games(datafile::Store& store, const PlayerRecord& player) {
    for (const GameRecord& game : store.list<GameRecord>(type_game)) {
        const int n = game.record_number;
        const Side side = side_of(game, player.user_number);
        if (side != Side::none) {
            PlayerRecord other;
            if (game.closed == 0 && datafile::find_player_by_number(store, player_of(game, other_side(side)), other) &&
                clear_slot(other, static_cast<std::uint16_t>(n)))
                store.write(other.record_number, other);
            // Also an ended game the player had not seen: nobody holds it now.
            datafile::close_game(store, n);
        }
    }
}

} // namespace

void remove_player(datafile::Store& store, PlayerRecord& player) {
    datafile::Store::Action whole(store); // the player goes with everything of his, or not at all
    withdraw_challenges(store, player);
    take_games(store, player);
    close_games(store, player);
    store.free(player.record_number);
    datafile::log_player_event(store, "player deleted by the sysop:", player.user_number, player.name);
}

} // namespace quorvel::game
