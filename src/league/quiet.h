// The quiet note, quorvel.lgq beside the data file: what a round that left
// nothing to do saw, so that the next round can tell at little cost that
// nothing has happened since. It holds the data file's change count, where
// the state and the ledger stood, the inbox folders, when the first packet
// waiting for an answer is due to go again, and who has tidings waiting.
// While the data file's count, the two files and the clock agree with it and
// no inbox holds a packet file, a round has nothing to do: a visit's start
// then costs about what it costs a board in no league.
//
// Every change that could give a round work undoes the note: a change of the
// data file moves its count (a caller's action whose queuing a kill cut off
// included), writing the state or the ledger removes the note first, a file
// put in their place by hand or from a backup no longer matches its mark,
// a resend falling due is looked for, and a packet file delivered into an
// inbox moves the mark of its folder.
//
// An inbox is judged unchanged by its folder's mark alone (one stat, no
// listing) only when the mark had settled: its modification time lay more
// than k_settle_ns before the stamp clock read just before the mark was
// taken. A name made in the folder after that moment stamps it later, even
// on a file system that keeps its times to two seconds (FAT) and with the
// coarse clock the kernel stamps by. A mark that had not settled (the round
// emptied the inbox a moment ago, or a delivery came at once before) may
// not move with a delivery in the same tick: that inbox is listed again,
// and once its mark has settled, the note is written again with it.
//
// A lost or damaged note costs one full round, so it is written without a
// sync.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "league/ledger.h"
#include "league/quiet_note.h"
#include "league/state.h"

namespace quorvel::league {

constexpr const char* k_quiet_name = "quorvel.lgq";

// How long before the stamp clock's reading a folder's modification time
// must lie for its mark to be trusted.
constexpr std::int64_t k_settle_ns = 3'000'000'000;

// The note, when there is one and the state and the ledger are still the
// files it saw.
std::optional<QuietNote> standing_note(const std::string& directory);
// The round has nothing to do: the note stands on this data file's count,
// no resend is due by now, and no inbox holds a packet file (by its settled
// mark, else by its listing). When an inbox had to be listed and its mark has
// settled since, the note is written again with the new marks.
bool nothing_to_do(const std::string& directory, QuietNote& note, std::uint32_t changes, std::int64_t now);

// After a round: writes the note when the round left nothing to do and no
// inbox holds a packet file (each marked, then listed), else removes it.
// The note made, also when it could not be written.
std::optional<QuietNote> note_round(const std::string& directory, const LeagueState& state, const Ledger& ledger,
                                    std::uint32_t changes);
// Removes the note: before the state or the ledger is written.
void forget_quiet(const std::string& directory);

} // namespace quorvel::league
