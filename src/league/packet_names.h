// The names of packet files. A board numbers every file it writes, on every
// link, with one counter that only grows, and names the file by it: eight
// base-36 digits and the extension QVL, "0000001A.QVL". So a name is 8.3,
// never repeats for a sender (36^8 files), and never looks like what an FTN
// mailer treats as its own (.pkt, arcmail's .su0 to .sa9 and .mo? etc., the
// BSO queue's .?lo, .?ut, .req, .bsy, .csy, .hld, .try): binkd sends and
// receives it as a plain file. Written under the name with a dot before it
// (".0000001A.QVL"), which binkd skips, until it is complete.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::league {

std::string packet_file_name(std::int64_t counter);
// The name is a packet's, whatever its letter case (a mailer may change
// it), also with ".1", ".2" ... after it, as binkd renames a file whose name
// its inbound holds already.
bool is_packet_file_name(const std::string& name);

} // namespace quorvel::league
