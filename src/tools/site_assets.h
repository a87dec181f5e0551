// The style sheet and the stepping script of the games site, kept as files
// of their own beside this header (site.css, board.js) and built into the
// program as text.
#pragma once

namespace quorvel::tools {

extern const char* const k_site_css;
extern const char* const k_board_js;

} // namespace quorvel::tools
