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

} // namespace quorvel::players
