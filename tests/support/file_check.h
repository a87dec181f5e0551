// The tests' own view of a data file and its journal, written apart from the
// record store: every rule a sound file keeps, checked on its bytes, and the
// journal read and rolled back as its layout says, so that a test can tell
// what a start after a kill must find.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

// Every broken rule of the file, one line each; empty for a sound file.
// Beyond the record layout: each type list runs the same forwards and
// backwards and holds every record of its type once; a player's slots name
// his own games and challenges, never a closed game; a running game is held
// by each of its players (or by the accepted challenge that made it); every
// challenge is held by a player; every move block and note is on the chain
// of exactly one game; a game's moves add up to its move_count; games are
// numbered by their place in the list.
std::vector<std::string> file_problems(const std::string& file);

// The file with every time it holds blanked (each record's stamp_time, a
// game's start and end, a challenge's answer time; the header's creation
// time stays): two runs of one workload at other seconds compare equal.
std::string without_times(const std::string& file);

// The journal's verdict: no journal, one whose action stood or never began
// (nothing to put back), or a hot one.
enum class JournalKind { none, spent, hot };
JournalKind journal_kind(const std::string& journal, const std::string& file);

// The file as a start must leave it: with a hot journal, its images and
// length put back; otherwise as it is.
std::string rolled_back(const std::string& file, const std::string& journal);

// A hot journal for `file` saving `images` (record number to 128 bytes) and
// the file's length `length`.
std::string hot_journal(const std::string& file, const std::map<int, std::string>& images, long long length,
                        const std::string& name = "QUORVEL.DAT", unsigned version = 1);
// The same journal holding besides the files of its action as they were
// before it, by name (nothing: there was none), as version 2 has them.
std::string with_old_files(std::string journal,
                           const std::vector<std::pair<std::string, std::optional<std::string>>>& files);

} // namespace quorvel::testing
