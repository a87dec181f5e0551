// quorvel site OUTDIR: the games as a static web site that any web server
// can serve, written to a folder beside OUTDIR and swapped into place whole.
#pragma once

#include <string>

namespace quorvel::tools {

struct SiteOptions {
    std::string program_directory; // where QUORVEL.DAT is, "" for the current folder
    std::string output_directory;
    std::string board_name;  // the Site of the games' PDN
    bool if_changed = false; // do nothing when the data file is as at the last run
};

// Writes the site and returns the exit code: 0 written (or left as it was),
// 1 written but part of the data file could not be read, 2 nothing written,
// 3 a visit held the data file. What was done goes to `out`, why nothing
// was to `err`.
int write_site(const SiteOptions& options, std::string& out, std::string& err);

} // namespace quorvel::tools
