// A game's moves as its chain of move records holds them, eight a record,
// from the game's first_move_record along next_move_record: one reader for
// the door, which reads through the record store, and the sysop's tools,
// which read an image of the file. The reader says where and why a chain
// breaks; each caller decides what a break means to it. The positions after
// each move come from playing the moves with the rules.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/records.h"
#include "datafile/store.h"
#include "game/board.h"

namespace quorvel::game {

// Record n as a link of a chain: false when n names no move record (0, a
// number outside the file, a record of another type).
using MoveRecordSource = std::function<bool(int n, MoveRecord& record)>;

enum class ChainBreak {
    none,         // the chain held the moves asked for
    ended,        // a link of 0 came first
    not_a_move,   // a link names no move record (at_record)
    loop,         // a link leads back to a record of the chain (at_record)
    bad_count,    // move record at_record holds entry_count moves, not 1 to 8
    off_board,    // a move in record at_record names a square off the dark squares
};

struct MoveChain {
    std::vector<MoveEntry> moves; // up to the break, at most the limit
    std::vector<int> records;     // the move records read, a bad one at a break included
    ChainBreak broken = ChainBreak::none;
    int at_record = 0;
    int entry_count = 0; // of a bad_count record
};

// Reads up to `limit` moves from record `first`.
MoveChain read_move_chain(int first, std::size_t limit, const MoveRecordSource& source);
// The game's move_count moves.
MoveChain read_game_moves(const GameRecord& game, const MoveRecordSource& source);

// Record n of the store's file as a link of a chain, and the store as the
// source of a chain.
bool read_move_record(datafile::Store& store, int n, MoveRecord& record);
MoveRecordSource record_source(datafile::Store& store);
// The game's moves from the store's file.
MoveChain read_game_moves(datafile::Store& store, const GameRecord& game);

// Plays a move of `colour` on `board`, in red's orientation, judging each
// step as the move dialogue does; false, the board left as it was, when a
// step of it is not legal.
bool play_move(const MoveEntry& move, std::uint8_t colour, checkers::Board& board);
// Plays move `index` of a game (0 the first; black makes the even ones) on
// `board` in the same way.
bool play_stored_move(const MoveEntry& move, std::size_t index, checkers::Board& board);
// A game's moves played one after the other from the start position, on
// the board as each side sees it (its men moving up): a move is judged on
// its mover's view, and the squares it changed are copied to the other, so
// that no board is turned.
struct Replay {
    checkers::Board red;   // red's view: the orientation a game record keeps
    checkers::Board black; // black's: the same board turned
    std::size_t played = 0; // moves so far; black makes the even ones
    Replay();
};
// Move `replay.played` played as play_stored_move plays it: `illegal`, the
// replay left as it was, when a step of it is not legal. A capture that
// ended where its piece, not crowned on the way, could jump on is
// `stopped_short`: the door lets a multiple jump stop after any jump, the
// 8 x 8 game's rules elsewhere require it to go on.
enum class Replayed { illegal, played, stopped_short };
Replayed replay_move(Replay& replay, const MoveEntry& move);
// The replay's board in red's orientation, as a game record keeps it.
void replay_board(const Replay& replay, checkers::Board& board);
// Plays the moves on `board` from the start position. Returns how many
// moves were legal; play stops at the first that is not.
std::size_t play_from_start(const std::vector<MoveEntry>& moves, checkers::Board& board);

} // namespace quorvel::game
