// Code page 437 and UTF-8: the glyphs of the program's bytes for a terminal
// that speaks UTF-8 (the local console, or a caller who asked for it), and
// the code page 437 byte of a character such a caller types. One table
// serves both ways.
#pragma once

#include <string>

namespace quorvel::platform {

// Appends the UTF-8 form of a byte of code page 437: bytes 0x80 to 0xFF and
// the two triangles 0x1E and 0x1F are translated, every other byte is kept.
void append_cp437_as_utf8(std::string& out, unsigned char byte);

// Collects the bytes of one UTF-8 character as they arrive and gives its
// code page 437 byte. Characters that code page 437 lacks, and bytes that
// are no UTF-8, give nothing.
class Utf8Reader {
public:
    // The byte of the character this byte completes, or -1.
    int feed(unsigned char byte);

private:
    char bytes_[4] = {};
    int have_ = 0;
    int length_ = 0;
};

// Whether a setting names UTF-8 ("utf-8" or "utf8", in any case).
bool names_utf8(const std::string& value);

// Whether the local console wants UTF-8: QUORVEL_CONSOLE=cp437 or =utf-8
// decides, else the locale of the environment.
bool console_wants_utf8();

} // namespace quorvel::platform
