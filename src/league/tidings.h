// What the league has to tell a player of this board at his next visit:
// an action of his that crossed his opponent's and was not recorded, a
// game stopped, abandoned or ended by a board that left, a challenge
// withdrawn. They wait in the ledger under his Name@TAG.
#pragma once

#include <string>
#include <vector>

#include "league/round.h"

namespace quorvel::league {

// The tidings of the player of that name; `take` removes them from the
// ledger. None when the board is in no league.
std::vector<std::string> tidings_for(const std::string& directory, const std::string& name, bool take);
// The same after the visit's round, which has looked already: none when it
// found no league or when the quiet note it found or left names no tidings
// of his.
std::vector<std::string> tidings_after(const RoundResult& round, const std::string& directory, const std::string& name,
                                       bool take);

} // namespace quorvel::league
