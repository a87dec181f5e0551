// One round of the league on the open data file, as a visit's start and
// end, `quorvel league sync` (from binkd's exec line or cron) run it: this
// board's actions handed out, the inboxes read and applied, the packets
// written, all in one action of the data file. A board in no league does
// nothing here but look for the quiet note (league/quiet.h) and the
// league's state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "league/data_side.h"
#include "league/quiet_note.h"
#include "league/sync.h"

namespace quorvel::league {

struct RoundResult {
    bool in_league = false;
    SyncReport report;
    std::string fault; // the state or the ledger cannot be read
    std::optional<QuietNote> quiet; // the quiet note as the round found or left it, when it stands
};

// How a round takes the quiet note. A visit's rounds trust it; `league sync`
// (binkd's exec line, cron) and the commands that end games run in full
// whatever it says, so that a delivery the note could not tell from its
// inbox folder's time (a folder's time set back by hand, a clock that
// jumped) is applied by the next sync at the latest.
enum class Quiet { trusted, ignored };

// `also`, when given, runs on the round's game side after its actions are
// handed out and before the inboxes are read (the commands that end games).
RoundResult league_round(datafile::Store& store, const std::string& directory, std::int64_t now,
                         Quiet quiet = Quiet::trusted, const std::function<std::string(DataSide&)>& also = {});

} // namespace quorvel::league
