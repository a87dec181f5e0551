// The evidence a damaged record leaves for the sysop before the program
// ends: a report appended to quorvel.er1 and, at the first failure, a byte
// copy of the data file in quorvel.er2.
#pragma once

#include <string>

namespace quorvel::datafile {

// Writes the report on record n with the failure text and the 128 bytes of
// the buffer, takes the copy when none exists, then ends the program through
// fatal_error with "<text>, aborting . . .".
[[noreturn]] void log_file_error(int n, const char* text, const void* buffer);

// Appends an entry of one line, after the date, for what the program did to
// the data file on its own (a journal rolled back or removed).
void log_line(const std::string& text);
// The same in the quorvel.er1 of `directory` (the program's directory, ""
// or ending in '/'), for the sysop's commands, which hold no visit.
void log_line_in(const std::string& directory, const std::string& text);

} // namespace quorvel::datafile
