// One round of the league: read every link's inbox, apply or pass on what
// is due in order, write what must go out, send again what is overdue.
#pragma once

#include <cstdint>
#include <string>

#include "league/game_side.h"
#include "league/state.h"

namespace quorvel::league {

struct SyncReport {
    int applied = 0;    // actions this board's games took (or refused)
    int passed_on = 0;  // packets the hub queued for another member
    int duplicates = 0; // dropped, applied before
    int held = 0;       // still waiting for a predecessor, on the links that got packets
    int refused = 0;    // moved to bad/: unauthentic, malformed, or refused by the game
    int newer = 0;      // moved to newer/
    int written = 0;    // packets made for the outboxes
    std::string problems; // what failed, one line each; "" when nothing did
    bool changed = false; // the state was written
};

// Runs the round on `state`, loaded from and saved to the program's
// directory. The caller holds the data file's visit lock and has opened the
// data file's action that game.apply writes in.
SyncReport sync(const std::string& directory, LeagueState& state, GameSide& game, std::int64_t now);

} // namespace quorvel::league
