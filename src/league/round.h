// One round of the league on the open data file, as a visit's start and
// end, `quorvel league sync` (from binkd's exec line or cron) run it: this
// board's actions handed out, the inboxes read and applied, the packets
// written, all in one action of the data file. A board in no league does
// nothing here but look for the quiet note (league/quiet.h) and the
// league's state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "league/data_side.h"
#include "league/sync.h"

namespace quorvel::league {

struct RoundResult {
    bool in_league = false;
    SyncReport report;
    std::string fault; // the state or the ledger cannot be read
};

// `also`, when given, runs on the round's game side after its actions are
// handed out and before the inboxes are read (the commands that end games).
RoundResult league_round(datafile::Store& store, const std::string& directory, std::int64_t now,
                         const std::function<std::string(DataSide&)>& also = {});

} // namespace quorvel::league
