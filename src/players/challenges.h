// Challenges: issuing, listing and retracting them. While a challenge is
// unanswered both players' slots name it (k_challenge_mark | its number).
#pragma once

#include <cstring>
#include <string>

#include "core/records.h"

namespace quorvel::players {

void challenges_menu();

void issue_challenge();
void retract_challenge();

// The unanswered challenges issued by or to the caller, or all unanswered
// challenges.
enum class ChallengeList { yours, all };
void list_challenges(ChallengeList which);

// A name field of a record as text, up to its NUL.
template <std::size_t size>
std::string text_of(const char (&field)[size]) {
    return std::string(field, strnlen(field, size));
}

// Accepted or rejected; 0 while unanswered.
inline bool is_answered(const ChallengeRecord& challenge) { return challenge.answer == 'A' || challenge.answer == 'R'; }

// Reads challenge n; a record of another type (a damaged list or slot) ends
// the visit with an error report.
void read_challenge(int n, ChallengeRecord& challenge);

} // namespace quorvel::players
