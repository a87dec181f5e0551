// A data file as a board holds it after years of play, made through the
// program's own code: players made as first-time callers are, games as an
// accepted challenge makes them, challenges as they are issued, every record
// placed by the record store. For the end-to-end test of a full file and for
// the benchmarks.
#pragma once

#include "support/fake_platform.h"
#include "support/visit_run.h"

namespace quorvel::testing {

// What make_big_file made. The players are users 1 to `players`, named
// "Player <n>", in that order on the player list. The last two play a game
// in which it is black's turn: `waiting` (black) is to move, `last` (red)
// has nothing waiting for him. The others play in pairs, and each pair's
// second has challenged the next pair's first.
struct BigFile {
    int records = 0;
    int players = 0;
    int games = 0;
    int last = 0;
    int waiting = 0;
};

// QUORVEL.DAT in `dir` with `records` records (the header included), one in
// 32 of them games and challenges, the rest players. Uses the fake platform
// for the time it runs and leaves the visit closed.
BigFile make_big_file(FakePlatform& fake, const TempDir& dir, int records);

// A file of `players` players and `games` games, each played from the start
// by the rules for 20 to 80 moves (fewer when a side is blocked, which ends
// the game as the door ends it), the moves in move records as the door
// stores them. Game g (from 0) is between players 2g mod players + 1 (red)
// and the next one; the first player of every fourth game has challenged
// the second player after him. For the benchmarks of the sysop's tools.
struct PlayedFile {
    int records = 0;
    int moves = 0;
};
PlayedFile make_played_file(FakePlatform& fake, const TempDir& dir, int players, int games);

// The name of a player of a big file.
std::string big_file_player(int user_number);

} // namespace quorvel::testing
