// The piece picker: the characters the board draws for the four pieces and
// the identifiers left and right of each side's pieces, chosen from a fixed
// set on a screen of their own. The choice goes into caller_record and
// reaches the file with its next write.
#pragma once

#include <string_view>

namespace quorvel::settings {

// The characters offered, code page 437 bytes.
extern const std::string_view piece_charset;

void select_pieces();

} // namespace quorvel::settings
