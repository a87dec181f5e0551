/*
 * Builds, in memory, a data file with a fresh game between Ann and the house player, and scripts
 * the visit in which she makes her first move. Both use k_ann, so the visitor is the player whom
 * the file has as black.
 */
#include "support/house_game.h"

#include <ctime>

#include "datafile/data_file_fixture.h"
#include "game/rules.h"
#include "house/house_player.h"

namespace quorvel::testing {

std::string house_game_file() {
    const auto now = static_cast<StoredTime>(std::time(nullptr));
    FileBuilder file;
    PlayerRecord ann = make_player(k_ann, "Ann");
    ann.blink_delay = 0; // no pauses in the flashes of the replay
    PlayerRecord house = make_player(house::k_house_user_number, "The House");
    house::set_level(house, 1);
    for (PlayerRecord* player : {&ann, &house}) {
        player->last_on = now;
        // Both players' first slot names record 3, so the game must be added third, straight after
        // the two of them.
        player->slots[0] = 3;
        file.add(*player);
    }
    GameRecord game = make_game(1);
    game.black_number = k_ann;
    game.red_number = house::k_house_user_number;
    game.started_time = now;
    checkers::set_start_position(game.board);
    file.add(game);
    return file.bytes();
}

const Visitor k_move_against_house = {k_ann, "Ann", 10,
                                      {{"Your Selection ?", "t"},
                                       {"(Q)uit ", "m"},
                                       {"Move from : ", "c3d4"},
                                       {"Is this move OK? (Y/N) ", "y"},
                                       {"(Q)uit ", "q"},
                                       {"Your Selection ?", "q"}}};

} // namespace quorvel::testing
