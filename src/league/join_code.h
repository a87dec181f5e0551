// The join code that the hub's sysop gives a member's: the league's name,
// the hub, the board as the hub added it, and the secret key of their link.
// It is "QVL1-" and the URL-safe base64 of a short JSON array followed by
// four bytes of its SHA-256, so that a code cut short or mistyped is
// refused rather than joined with a wrong key.
#pragma once

#include <optional>
#include <string>

#include "league/boards.h"
#include "league/crypto.h"

namespace quorvel::league {

struct JoinCode {
    std::string league;
    Board hub;
    Board board;
    Key key {};
};

std::string join_code_text(const JoinCode& code);
// The code, or nothing when the text is none.
std::optional<JoinCode> read_join_code(const std::string& text);

} // namespace quorvel::league
