// Big data files, made record by record through the store.
#include "support/big_file.h"

#include <cstring>
#include <string>

#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

namespace {

// The players' records are 1 to n in a file that starts empty.
PlayerRecord stored_player(int user_number) {
    PlayerRecord player;
    visit_store().read(user_number, player);
    return player;
}

void take_slot(int user_number, std::uint16_t value) {
    PlayerRecord player = stored_player(user_number);
    player.slots[datafile::find_free_slot(player)] = value;
    visit_store().write(player.record_number, player);
}

// A game between two players, black to move from the start position, as an
// accepted challenge starts it.
void add_game(int red, int black, StoredTime started) {
    GameRecord game {};
    game.record_type = type_game;
    game.started_time = started;
    game.to_move = 'B';
    checkers::set_start_position(game.board);
    set_filler(game, type_game);
    game.red_number = static_cast<std::int16_t>(red);
    game.black_number = static_cast<std::int16_t>(black);
    const auto n = static_cast<std::uint16_t>(datafile::new_game_record(visit_store(), game));
    take_slot(red, n);
    take_slot(black, n);
}

// An open challenge, as issue_challenge leaves it.
void add_challenge(int challenger, int challengee, StoredTime when) {
    ChallengeRecord challenge {};
    set_filler(challenge, type_challenge);
    challenge.record_type = type_challenge;
    challenge.stamp_time = when;
    challenge.challenger = static_cast<std::int16_t>(challenger);
    challenge.challengee = static_cast<std::int16_t>(challengee);
    challenge.colour_choice = 'c';
    std::strncpy(challenge.challenger_name, big_file_player(challenger).c_str(), sizeof challenge.challenger_name - 1);
    std::strncpy(challenge.challengee_name, big_file_player(challengee).c_str(), sizeof challenge.challengee_name - 1);
    const auto n = static_cast<std::uint16_t>(visit_store().add(challenge));
    take_slot(challenger, k_challenge_mark | n);
    take_slot(challengee, k_challenge_mark | n);
}

} // namespace

std::string big_file_player(int user_number) { return "Player " + std::to_string(user_number); }

BigFile make_big_file(FakePlatform& fake, const TempDir& dir, int records) {
    BigFile made;
    made.records = records;
    // A game and a challenge for every 64 records.
    made.games = std::max(1, records / 64);
    made.players = records - 1 - made.games - (made.games - 1);
    made.last = made.players;
    made.waiting = made.players - 1;

    start_fake_visit(fake, dir);
    const StoredTime start = static_cast<StoredTime>(fake.wall);
    for (int user = 1; user <= made.players; ++user) {
        visit.door.user_number = static_cast<std::int16_t>(user);
        std::strcpy(visit.door.user_name, big_file_player(user).c_str());
        players::create_player();
        visit.caller_record.blink_delay = 0;
        visit_store().write(visit.caller_record.record_number, visit.caller_record);
    }
    for (int pair = 0; pair < made.games - 1; ++pair) {
        const int red = 2 * pair + 1;
        add_game(red, red + 1, start);
        add_challenge(red + 1, red + 2, start);
    }
    add_game(made.last, made.waiting, start);
    visit_store().close();
    reset_visit();
    platform::install(nullptr);
    return made;
}

} // namespace quorvel::testing
