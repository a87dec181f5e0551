// A small sound data file for the sysop's commands, and the damage a file
// can take, each named: two players (1 Rita Red, red; 2 Bert Black, black)
// with a game sixteen moves in (two full move records) and one reminder,
// and Rita's open challenge to Bert.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checkers/move_list.h"
#include "datafile/data_file_fixture.h"
#include "game/rules.h"

namespace quorvel::testing {

// Moves alternate with black first, and a multiple jump names each square it lands on. SampleFile
// spreads them over two records, so the list must not outgrow those. Being const in a header, it
// is a separate copy in each source file that includes it.
const std::vector<std::string> k_sample_moves = {"H6-G5", "G3-F4",    "D6-E5", "F4-D6",    "E7-C5", "C3-B4",
                                                 "F8-E7", "B4-D6-F8", "D8-E7", "F8-H6-F4", "H8-G7", "E3-D4",
                                                 "B6-C5", "D4-B6-D8", "F6-G5", "F4-H6-F8-D6"};

// The records are numbered in the order they are added: Rita 1, Bert 2, the moves 3 and 4, the
// game 5, the note 6 and the challenge 7. The fault texts in mendable_damage spell these numbers
// out, so a change of order or an added record changes what they must say.
struct SampleFile {
    FileBuilder file;
    int rita = 0, bert = 0, game = 0, first_moves = 0, second_moves = 0, note = 0, challenge = 0;

    SampleFile() {
        rita = file.add(make_player(1, "Rita Red"));
        bert = file.add(make_player(2, "Bert Black"));
        GameRecord g = make_game(1);
        g.started_time = 1766000000;
        checkers::set_start_position(g.board);
        MoveRecord blocks[2] = {};
        for (std::size_t i = 0; i < k_sample_moves.size(); ++i) {
            // Moves 0 to 7 go to block 0 and 8 to 15 to block 1. The array has two blocks, so a
            // seventeenth move would have no place.
            MoveRecord& block = blocks[i / k_moves_per_record];
            block.record_type = type_move;
            block.move_entries[block.entry_count++] = move_entry(k_sample_moves[i]);
            // The entry just stored is also played, which leaves the board at the position the
            // history leads to. The damage cases depend on this agreement: they break it in one
            // place at a time.
            play(g.board, block.move_entries[block.entry_count - 1]);
        }
        g.move_count = static_cast<std::int16_t>(k_sample_moves.size());
        first_moves = file.add(blocks[0]);
        second_moves = file.add(blocks[1]);
        // The link can be set only now, because the second record has no number until it is added.
        // next_move_record is the game's own chain and is separate from next_record and
        // prev_record, which link the list of records of one type.
        file.at<MoveRecord>(first_moves).next_move_record = static_cast<std::int16_t>(second_moves);
        g.first_move_record = static_cast<std::int16_t>(first_moves);
        game = file.add(g);
        note = file.add(make_note(game, 2, "Watch the king on D6"));
        // Index 2 is the chain of red's reminders, as the fault for a note of another game calls
        // it. The link is set through the file because the note needs the game's number first.
        file.at<GameRecord>(game).note_chains[2] = static_cast<std::int16_t>(note);
        challenge = file.add(make_challenge(1, "Rita Red", 2, "Bert Black", 0, 'c'));
        for (int player : {rita, bert}) {
            file.at<PlayerRecord>(player).slots[0] = static_cast<std::uint16_t>(game);
            // The mark in the slot's value tells a challenge from a game, whose slot holds the
            // bare record number. Both players hold both entries, so the challenge counts as lost
            // only when both slots are cleared.
            file.at<PlayerRecord>(player).slots[1] = static_cast<std::uint16_t>(k_challenge_mark | challenge);
        }
    }
};

// One kind of damage: what it does to the sample, and a part of the line
// check prints for it.
struct Damage {
    const char* name;
    // The damage is done either to the records through the first argument or to the end of the
    // file through the second, which starts empty and is appended after the records.
    std::function<void(SampleFile&, std::string& bytes)> apply;
    const char* fault;
};

inline std::vector<Damage> mendable_damage() {
    using S = SampleFile;
    // AnyRecord gives access to the fields the record types share, such as the number, the type
    // and the list links. The cases capture these two helpers by value because the returned
    // functions outlive this call.
    auto rec = [](S& s, int n) -> AnyRecord& { return s.file.at<AnyRecord>(n); };
    auto game = [](S& s) -> GameRecord& { return s.file.at<GameRecord>(s.game); };
    return {
        {"a player's filler", [](S& s, std::string&) { s.file.at<PlayerRecord>(s.bert).filler[6] = 'X'; },
         "record 2 (a player) has a damaged filler"},
        {"a record's number", [rec](S& s, std::string&) { rec(s, s.note).record_number = 40; },
         "record 6 carries the number 40"},
        {"a record's type", [rec](S& s, std::string&) { rec(s, s.note).record_type = 9; },
         "record 6 has no known type (9)"},
        {"a loop in a list", [rec](S& s, std::string&) { rec(s, s.second_moves).next_record = static_cast<std::int16_t>(s.first_moves); },
         "the move list loops back to record 3"},
        {"a backward link", [rec](S& s, std::string&) { rec(s, s.second_moves).prev_record = 0; },
         "record 4 links back to record 0, but comes after record 3 in the move list"},
        {"a record on no list", [](S& s, std::string&) { s.file.header.list_head[type_note] = s.file.header.list_tail[type_note] = 0; },
         "1 note record is on no list: record 6"},
        {"a record on two lists", [rec](S& s, std::string&) { rec(s, s.bert).next_record = static_cast<std::int16_t>(s.game); },
         "the player list leads to record 5, which is a game"},
        {"a list's tail", [](S& s, std::string&) { s.file.header.list_tail[type_player] = 1; },
         "the player list ends at record 2, but the header names record 1 as its last"},
        {"a slot naming a move record", [](S& s, std::string&) { s.file.at<PlayerRecord>(s.rita).slots[2] = 3; },
         "slot 3 names game record 3, which is a move record"},
        {"a slot naming a game of others",
         [](S& s, std::string&) {
             // Carl becomes record 8, after the seven of the sample. His slot names a game between
             // players 1 and 2, so the link itself is good and only its owner is wrong. Messages
             // count slots from 1, so slots[0] is "slot 1".
             PlayerRecord carl = make_player(3, "Carl");
             carl.slots[0] = static_cast<std::uint16_t>(s.game);
             s.file.add(carl);
         },
         "player 3, Carl (record 8): slot 1 names game 1 (record 5), which players 1 and 2 play"},
        {"a board that is no board", [game](S& s, std::string&) { game(s).board[33] = 0x55; },
         "its board is not a board: square 33 holds the byte 0x55"},
        {"a move chain that breaks",
         [](S& s, std::string&) { s.file.at<MoveRecord>(s.first_moves).next_move_record = static_cast<std::int16_t>(s.rita); },
         "game 1 (record 5): its history of 16 moves breaks: the chain of move records leads to record 1"},
        {"a move count too high", [game](S& s, std::string&) { game(s).move_count = 17; },
         "its history of 17 moves breaks: the chain of move records ends after 16 moves"},
        {"a move count too low", [game](S& s, std::string&) { game(s).move_count = 15; },
         "its move history holds 16 moves, but the game counts 15"},
        {"a move too many in the history",
         [game](S& s, std::string&) {
             // Here the board is rebuilt from the first 15 moves and red is set to move, as fits
             // an odd count with black first. Count, board and side to move then agree, and only
             // the sixteenth stored move is too many. In the case of the low count above, the
             // board still shows all sixteen.
             game(s).move_count = 15;
             checkers::set_start_position(game(s).board);
             for (std::size_t i = 0; i < 15; ++i) play(game(s).board, move_entry(k_sample_moves[i]));
             game(s).to_move = 'R';
         },
         "its move history holds 16 moves, but the game counts 15"},
        {"a board its moves do not reach", [game](S& s, std::string&) { std::swap(game(s).board[1], game(s).board[3]); game(s).board[1] = 0; },
         "its 16 moves, played from the start, do not lead to its board"},
        {"a note of another game", [](S& s, std::string&) { s.file.at<NoteRecord>(s.note).game_record = 99; },
         "its chain of red's reminders leads to record 6, which is no note of that chain"},
        {"a challenge in no slot",
         [](S& s, std::string&) { s.file.at<PlayerRecord>(s.rita).slots[1] = s.file.at<PlayerRecord>(s.bert).slots[1] = 0; },
         "challenge record 7 is in no player's slots"},
        {"a game's number", [game](S& s, std::string&) { game(s).game_number = 3; },
         "game 3 (record 5) is game 1 of the game list"},
        {"an older version", [](S& s, std::string&) { s.file.header.file_version = 14; }, "the file is of version 14"},
        {"a partial record at the end", [](S&, std::string& bytes) { bytes += std::string(50, 'x'); },
         "the file ends in a partial record of 50 bytes"},
    };
}

// The bytes of the sample with the damage done.
inline std::string damaged_bytes(const Damage& damage) {
    // A fresh sample is built for each call, so one damage never adds to another.
    SampleFile sample;
    std::string extra;
    damage.apply(sample, extra);
    // Text in `extra` lands behind the last whole record, which is how fifty bytes become a
    // partial record at the end.
    return sample.file.bytes() + extra;
}

} // namespace quorvel::testing
