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

// Mode 0: the unanswered challenges issued by or to the caller; mode 1: all
// unanswered challenges.
constexpr int k_your_challenges = 0;
constexpr int k_all_challenges = 1;
void list_challenges(int mode);

// A name field of a record as text, up to its NUL.
template <std::size_t size>
std::string text_of(const char (&field)[size]) {
    return std::string(field, strnlen(field, size));
}

} // namespace quorvel::players
