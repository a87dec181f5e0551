// The quiet note, quorvel.lgq beside the data file: what a round that left
// nothing to do saw, so that the next round can tell at little cost that
// nothing has happened since. It holds the data file's change count, where
// the state and the ledger stood, the inbox folders, when the first packet
// waiting for an answer is due to go again, and who has tidings waiting.
// While the data file's count, the two files and the clock agree with it and
// no inbox holds a packet file, a round has nothing to do: a visit's start
// then costs what it costs a board in no league.
//
// Every change that could give a round work undoes the note: a change of the
// data file moves its count (a caller's action whose queuing a kill cut off
// included), writing the state or the ledger removes the note first, a file
// put in their place by hand or from a backup no longer matches its mark,
// and a packet file in an inbox or a resend falling due is looked for. A
// lost note costs one full round, so it is written without a sync.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "league/ledger.h"
#include "league/state.h"
#include "platform/files.h"

namespace quorvel::league {

constexpr const char* k_quiet_name = "quorvel.lgq";

struct QuietNote {
    std::uint32_t changes = 0;  // the data file's change count after the round
    std::int64_t resend_at = 0; // when the first packet waiting goes again; 0 when none waits
    std::string state_name, ledger_name; // as found in the program's directory
    platform::FileMark state_mark, ledger_mark;
    std::vector<std::string> inboxes;
    std::vector<std::string> tidings; // the players (Name@TAG) with tidings waiting
};

// The note, when there is one and the state and the ledger are still the
// files it saw.
std::optional<QuietNote> standing_note(const std::string& directory);
// The round has nothing to do: the note stands on this data file's count,
// no resend is due by now, and no inbox holds a packet file.
bool nothing_to_do(const QuietNote& note, std::uint32_t changes, std::int64_t now);

// After a round: writes the note when the round left nothing to do, else
// removes it.
void note_round(const std::string& directory, const LeagueState& state, const Ledger& ledger, std::uint32_t changes);
// Removes the note: before the state or the ledger is written.
void forget_quiet(const std::string& directory);

} // namespace quorvel::league
