// Picking a player by user number, or by part of the name with the caller
// confirming each candidate.
#pragma once

#include <string_view>

#include "core/records.h"

namespace quorvel::players {

// Walks the player list. A user number other than 0 is looked for without a
// question. Otherwise every player whose name holds `name` (case-blind), or
// of another board whose name holds the part before the '@' of a `name` such
// as "bob@beta" and ends in its tag, is shown with `prompt`: Y takes him, Q ends the search, any other answer
// goes on. In mode 1 every key but Y and Q counts
// as N. 1 when a player was taken (copied into `found`), -1 when candidates
// were declined, 0 when there was none.
int find_player(int user_number, std::string_view name, PlayerRecord& found, std::string_view prompt, int mode);

} // namespace quorvel::players
