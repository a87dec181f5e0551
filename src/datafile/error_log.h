// quorvel.er1, the error log beside the data file, for whoever works on a
// directory without a store: the league's sync, run from cron. A store
// writes its own (Store::file_error, Store::log_line).
#pragma once

#include <string>

namespace quorvel::datafile {

// Appends an entry of one line, after the date, to the quorvel.er1 of
// `directory` (the program's directory, "" or ending in '/').
void log_line_in(const std::string& directory, const std::string& text);

} // namespace quorvel::datafile
