// The name table: the first player record of each number, found in one pass.
#include "tools/player_names.h"

#include <cstdint>
#include <limits>

namespace quorvel::tools {

namespace {

// Subtracting the lowest number turns a signed 16-bit user number into an index from 0: -32 768
// becomes 0 and 5 becomes 32 773.
constexpr int k_lowest = std::numeric_limits<std::int16_t>::min();
constexpr int k_numbers = 1 << 16;

} // namespace

PlayerNames::PlayerNames(const DataImage& image) : image_(image), record_of_(k_numbers, 0) {
    for (int n = 1; n < image.count(); ++n) {
        if (image.type_of(n) != type_player) continue;
        int& first = record_of_[static_cast<std::size_t>(image.record<PlayerRecord>(n).user_number - k_lowest)];
        // The scan starts at record 1, so 0 is free to mean none. A later duplicate does not
        // displace the first.
        if (first == 0) first = n;
    }
}

std::string PlayerNames::operator()(int user_number) const {
    const int index = user_number - k_lowest;
    // The argument is a plain int, so it may lie outside the table.
    if (index < 0 || index >= k_numbers) return "";
    const int n = record_of_[static_cast<std::size_t>(index)];
    if (n == 0) return "";
    const PlayerRecord player = image_.record<PlayerRecord>(n);
    return field_text(player.name, sizeof player.name);
}

} // namespace quorvel::tools
