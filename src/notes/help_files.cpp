// Showing text files: lines end at LF (a CR before it is dropped), a tab
// moves to the next multiple of 4, only 72 columns are shown, and a line of
// more than 255 characters is shown as several.
#include "notes/help_files.h"

#include <string_view>

#include "datafile/store.h"
#include "platform/files.h"
#include "session/visit.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/terminal.h"

namespace quorvel::notes {

namespace {

// Shows text files page by page in a box and lets the caller choose among the help files.
// help_menu turns a key into a file name for show_file, which loads the text, cuts it with
// next_line, prepares each piece with display_text and stops at each full page. bulletin_status
// compares the bulletin's file time with the caller's last visit and keeps its answer in the
// visit.
const terminal::Menu k_help_menu = {"I  Introduction",
                                    "E  Entering information",
                                    "C  How challenges work",
                                    "P  Information on players",
                                    "G  Information on games",
                                    "N  Notes and messages",
                                    "O  Description of player options",
                                    "Q  Quit to main menu"};
// Built from the common menu, so the shared items and keys stay the same in both.
const terminal::Menu k_sysop_help_menu = terminal::before_quit(k_help_menu, "S  Sysop information");

constexpr int k_box_width = 76;
// Line i of a page stands in row i + 4, so 18 lines take rows 5 to 22, between the top edge in 4
// and the bottom edge in 23.
constexpr int k_page_lines = 18;
constexpr std::size_t k_line_limit = 255;
constexpr std::size_t k_shown_columns = 72;
constexpr std::size_t k_file_limit = 16 * 1024 * 1024;

// The next line of the file from `at`, at most 255 characters, as a text
// file is read line by line.
std::string_view next_line(std::string_view content, std::size_t& at) {
    std::size_t start = at;
    std::size_t end = start;
    // The LF counts towards the limit. A line of 300 characters comes as 255 and then 45 with the
    // LF; one of exactly 255 is followed by a piece holding the LF alone, shown as an empty line.
    while (end < content.size() && end - start < k_line_limit) {
        if (content[end++] == '\n') break;
    }
    // Moves by at least one character while any are left, which is what ends the loop in
    // show_file.
    at = end;
    // A view into the content, valid only while that string lives unchanged.
    return content.substr(start, end - start);
}

// What the box shows of a line: up to its first NUL, CR or LF, tabs turned
// into blanks, at most 72 columns.
std::string display_text(std::string_view line) {
    std::string text;
    for (char c : line) {
        // A CR ends the text wherever it stands, not just before an LF.
        if (c == '\0' || c == '\r' || c == '\n') break;
        if (c == '\t')
            do text += ' ';
            while (text.size() % 4 != 0);
        else
            text += c;
        // A tab gives at least one blank: from 4 columns it goes to 8, from 5 also to 8. As 72 is
        // a multiple of 4, a tab from 71 ends at 72 and not beyond.
        if (text.size() >= k_shown_columns) break;
    }
    text.resize(std::min(text.size(), k_shown_columns));
    return text;
}

} // namespace

void show_file(Shown when, const std::string& name) {
    using namespace terminal;
    std::string content;
    // Left before anything is drawn, so the caller's screen stays as it was.
    if (!datafile::read_program_text(visit.program_path, name, content, k_file_limit)) return;

    enum class Page { first, next, within };
    // Tells whether a frame is due: first and next draw one before their line, within does not.
    Page page = Page::first;
    // The place of the next line on the page; 19 means the page is full.
    int i = 1;
    bool quit = false;
    for (std::size_t at = 0; at < content.size();) {
        std::string text = display_text(next_line(content, at));
        // The prompt waits until a further line has been read, so a file of 18 lines goes straight
        // to the closing prompt. The line in hand becomes the first of the next page.
        if (i > k_page_lines) {
            box_bottom(i + 4, k_box_width);
            set_text_colour();
            flush_input();
            if (when == Shown::on_request) {
                if (box_prompt(i + 4, k_continue_or_quit, " Q") == 'Q') {
                    quit = true;
                    break;
                }
            } else {
                box_prompt(i + 4, k_continue, " ");
            }
            page = Page::next;
        }
        if (page != Page::within) {
            // The first page clears the screen only when a menu frame is on it; later pages must
            // clear away the page before.
            if (page == Page::next || terminal::state().screen.menu_frame_drawn) {
                clear_screen();
                show_time_line();
            }
            show_caller_name();
            box_top(4, k_box_width);
            i = 1;
            page = Page::within;
        }
        box_line(i + 4, k_box_width, text, false);
        ++i;
    }
    // A caller who quit at a prompt is not asked again.
    if (!quit) last_page_end(i + 4, k_box_width);
    clear_screen();
}

Bulletin bulletin_status() {
    int& answer = visit.bulletin_answer;
    // Negative means not yet asked.
    if (answer >= 0) return static_cast<Bulletin>(answer);
    std::string path = datafile::program_text_path(visit.program_path, k_bulletin_file);
    Bulletin bulletin = Bulletin::none;
    if (platform::is_regular_file(path))
        bulletin = platform::file_time(path) >= static_cast<std::int64_t>(visit.caller_record.last_on)
                       ? Bulletin::new_one
                       : Bulletin::old_one;
    answer = static_cast<int>(bulletin);
    return bulletin;
}

void help_menu() {
    struct Entry {
        char key;
        const char* file;
    };
    // Q has no entry here, so it shows no file and just ends the loop below.
    static constexpr Entry k_files[] = {
        {'I', "QUORINFO.HLP"}, {'E', "QUORENTR.HLP"}, {'C', "QUORCHAL.HLP"}, {'P', "QUORPLAY.HLP"},
        {'G', "QUORGAME.HLP"}, {'N', "QUORNOTE.HLP"}, {'O', "QUOROPTN.HLP"}, {'S', "QUORSYSP.HLP"},
    };
    char key = 0;
    while (key != 'Q') {
        bool sysop = is_sysop(visit.door);
        key = terminal::menu_select(sysop ? k_sysop_help_menu : k_help_menu, terminal::MenuShow::redraw_items);
        for (const Entry& entry : k_files)
            if (entry.key == key) show_file(Shown::on_request, entry.file);
    }
}

} // namespace quorvel::notes
