// The command line and the order of a visit's start and end.
#include "main/program.h"

#include <cstring>

#include "main/door_file.h"
#include "main/lifecycle.h"
#include "main/visit.h"
#include "platform/platform.h"
#include "terminal/markup.h"
#include "terminal/output.h"

namespace quorvel::door {

namespace {

bool is_notice_flag(const char* argument) {
    return std::strcmp(argument, "-M") == 0 || std::strcmp(argument, "-m") == 0;
}

// The caller's terminal must be at least 80 by 24 and speak ANSI.
void check_terminal() {
    const DoorInfo& door = visit.door;
    if (door.screen_width < 80 || door.screen_height < 24 || door.ansi == 0)
        fatal_error(terminal::format("A %d x %d ANSI display is required!\r\n", 24, 80));
}

} // namespace

void run_program(int argc, const char* const* argv) {
    visit.data_file = -1;
    if (argc == 3 && is_notice_flag(argv[1])) platform::exit_process(0);
    if (argc != 2 || is_notice_flag(argv[1])) fatal_error("Usage:  QUORVEL \\path\\chain.txt\r\n");

    load_visit(argv[0], argv[1]);
    visit_begin();
    check_terminal();

    terminal::reset_attributes();
    terminal::clear_screen();
    terminal::set_attribute(MK_BOLD);

    visit_end();
    platform::exit_process(0);
}

} // namespace quorvel::door
