// Code page 437 as UTF-8, for a local terminal that speaks UTF-8. The
// caller's line always gets the bytes themselves.
#pragma once

#include <string>

namespace quorvel::platform {

// Appends the UTF-8 form of a byte of code page 437: bytes 0x80 to 0xFF and
// the two triangles 0x1E and 0x1F are translated, every other byte is kept.
void append_cp437_as_utf8(std::string& out, unsigned char byte);

// Whether the local console wants UTF-8: QUORVEL_CONSOLE=cp437 or =utf-8
// decides, else the locale of the environment.
bool console_wants_utf8();

} // namespace quorvel::platform
