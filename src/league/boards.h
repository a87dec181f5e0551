// The names of a league and of its boards: a board is known by its FTN
// address (zone:net/node[.point][@domain]) and by a tag of 3 to 8 letters
// or digits, shown after a remote player's name (Name@TAG).
#pragma once

#include <string>

namespace quorvel::league {

struct Board {
    std::string address; // 21:1/100@league
    std::string tag;     // ALPHA, always in capitals
    bool operator==(const Board&) const = default;
};

// "" when the text is one, else why not.
std::string address_fault(const std::string& address);
std::string tag_fault(const std::string& tag);
// A league's name: 1 to 16 letters, digits or '-'.
std::string league_name_fault(const std::string& name);

// A tag as it is kept: in capitals.
std::string tag_of(const std::string& typed);

// "ALPHA (21:1/100@league)", for messages.
std::string board_text(const Board& board);

} // namespace quorvel::league
