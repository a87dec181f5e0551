// Data files for the games site: two players and a game of sixteen moves
// that captures and crowns, built from the record layout, and a site
// written from them into a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "checkers/move_list.h"
#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "tools/site.h"

namespace quorvel::testing {

constexpr int k_rita = 7; // red
constexpr int k_bert = 9; // black

// The first sixteen moves of the short game: they capture and crown.
inline const std::vector<std::string> k_sixteen_moves(k_short_game.begin(), k_short_game.begin() + k_short_game_sixteen);

// Adds a game between Rita (red) and Bert (black) with the moves, its board
// the position they lead to; returns the game record's number.
inline int add_game(FileBuilder& file, const std::vector<std::string>& moves, std::int16_t result = 0) {
    GameRecord game = make_game(1);
    game.red_number = k_rita;
    game.black_number = k_bert;
    game.started_time = 1766000000;
    game.stamp_time = 1766200000;
    game.result = result;
    checkers::set_start_position(game.board);
    int previous = 0;
    for (std::size_t first = 0; first < moves.size(); first += k_moves_per_record) {
        MoveRecord block {};
        block.record_type = type_move;
        for (std::size_t i = first; i < moves.size() && i < first + k_moves_per_record; ++i) {
            block.move_entries[block.entry_count++] = move_entry(moves[i]);
            play(game.board, block.move_entries[block.entry_count - 1]);
        }
        const int n = file.add(block);
        if (previous == 0)
            game.first_move_record = static_cast<std::int16_t>(n);
        else
            file.at<MoveRecord>(previous).next_move_record = static_cast<std::int16_t>(n);
        previous = n;
    }
    game.move_count = static_cast<std::int16_t>(moves.size());
    game.to_move = moves.size() % 2 == 0 ? 'B' : 'R';
    if (result != 0) game.ended_time = 1766300000;
    return file.add(game);
}

inline FileBuilder two_players() {
    FileBuilder file;
    PlayerRecord rita = make_player(k_rita, "Rita Red");
    rita.games_won = 3;
    rita.games_drawn = 1;
    file.add(rita);
    PlayerRecord bert = make_player(k_bert, "Bert Black");
    bert.games_lost = 3;
    file.add(bert);
    return file;
}

} // namespace quorvel::testing
