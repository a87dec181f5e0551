// A challenge to the house player, as the challenger sees it: answered at
// once, the coin (when the challenger left the colours to it) told, and the
// new game entered, the house's first move made when it has black.
#pragma once

namespace quorvel::players {

// After challenge record n was issued to the house player.
void play_house_challenge(int challenge);

} // namespace quorvel::players
