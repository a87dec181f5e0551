// What "quorvel league status" shows: the league, this board, and for each
// link the packets in and out, those waiting for an answer, those held for
// a predecessor, those refused (in the inbox's bad/) and kept for a newer
// program (newer/), and when the other board was last heard from.
#pragma once

#include <cstdint>
#include <string>

#include "league/state.h"

namespace quorvel::league {

std::string status_text(const LeagueState& state, std::int64_t now);
std::string status_json(const LeagueState& state);

} // namespace quorvel::league
