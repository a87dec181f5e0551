// The challenges menu: issuing a challenge, the paged challenge table, and
// retracting a challenge that has not been answered yet.
#include "players/challenges.h"

#include <cstring>
#include <string>

#include "core/format.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_record.h"
#include "house/house_player.h"
#include "players/house_challenge.h"
#include "players/player_list.h"
#include "players/player_records.h"
#include "players/player_search.h"
#include "session/visit.h"
#include "terminal/line_entry.h"
#include "terminal/markup.h"
#include "terminal/menu.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel::players {

namespace {

// Lets the caller issue, list and retract challenges from a menu that comes back until Q. Issuing
// goes from a typed name through the player search and a refusal check to the choice of colour,
// and only then makes the challenge; one to the house player is played on at once. Listing and
// retracting both walk the stored challenges, check each one they reach and pass over the
// answered. Issuing and retracting hand the visit's caller record to the game actions together
// with the store.
const terminal::Menu k_challenges_menu = {"Y  View your challenges", "A  View all challenges",
                                          "C  Challenge another player", "R  Retract a challenge",
                                          "Q  Quit to main menu"};
// The letters at the start of the items are the keys issue_challenge switches on; Q falls to its
// default and issues nothing.
const terminal::Menu k_colour_menu = {"B  I'll play black (first move)", "R  I'll play red",
                                      "C  Toss a coin determine black", "Q  Quit to main menu"};

constexpr int k_table_width = 69;
// Centres the table on 80 columns; the division drops the half, so (80 - 69) / 2 gives column 5.
constexpr int k_table_column = (80 - k_table_width) / 2;
constexpr int k_name_entry_length = 30;

using terminal::show_message;
using terminal::BoxChars;

// The lines, then the current maximum, in one box.
void at_maximum_box(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) terminal::add_text_line(line, !line.empty());
    show_message({"", format("(Current maximum is %d)", visit_store().header().max_games)});
    terminal::wait_space();
}

// The name typed into the menu box's bottom border after the question;
// "?" alone shows `list` first and asks again. Empty when the caller gave
// no name.
template <class List>
std::string ask_name(std::initializer_list<std::string> question, List list) {
    for (;;) {
        // The lists may clear the screen, so the question is put again on each round, with an
        // empty entry.
        show_message(question);
        std::string entry;
        terminal::edit_line(entry, k_name_entry_length, terminal::k_field_text);
        // Only a lone "?" asks for the list; "?a" is returned as a name like any other.
        if (entry != "?") return entry;
        list();
    }
}

std::string table_line(const std::string& left, const std::string& right) {
    // %30.30s pads or cuts each name to 30 characters, the left one flush right and the right one
    // flush left, so they meet at "vs.". Without the two colour codes a line has 1 + 1 + 30 + 5 +
    // 30 + 1 + 1 = 69 characters, which is k_table_width; a change to the format must keep the two
    // equal.
    return format("%c%c %30.30s vs. %-30.30s %c%c", BoxChars::vertical, MK_GREEN, left.c_str(), right.c_str(),
                  MK_BLUE, BoxChars::vertical);
}

void start_page() { terminal::start_table_page(k_table_width, table_line("Challenger", "Challengee")); }

bool is_shown(const ChallengeRecord& challenge, ChallengeList which) {
    // Tested before the kind of list, so an answered challenge that still waits for its report
    // appears in neither.
    if (game::is_answered(challenge)) return false;
    if (which == ChallengeList::all) return true;
    const int me = visit.door.user_number;
    return challenge.challenger == me || challenge.challengee == me;
}

// Offers one of the caller's challenges for retraction: 'Y' (retracted),
// 'N' or 'Q'. A challengee who has no record any more is shown by the name
// the challenge keeps, and only the caller's slots are cleared.
char offer_retraction(const ChallengeRecord& challenge) {
    PlayerRecord challengee {};
    const bool found = datafile::find_player_by_number(visit_store(), challenge.challengee, challengee);
    if (found)
        show_player_stats(challengee);
    else
        show_message({text_of(challenge.challengee_name)});
    terminal::show_prompt("Retract the challenge? (Y/N/Q)");
    const char answer = terminal::get_choice("YNQ");
    // Only Y changes anything. The caller's record goes along because its slot names the challenge
    // too.
    if (answer == 'Y') game::retract_challenge(visit_store(), visit.caller_record, challenge.record_number);
    return answer;
}

} // namespace

void challenges_menu() {
    char key = 0;
    // The key starts as 0, so the menu is shown at least once.
    while (key != 'Q') {
        key = terminal::menu_select(k_challenges_menu, terminal::MenuShow::redraw_items);
        if (key == 'Y') list_challenges(ChallengeList::yours);
        if (key == 'A') list_challenges(ChallengeList::all);
        if (key == 'C') issue_challenge();
        if (key == 'R') retract_challenge();
    }
}

void issue_challenge() {
    PlayerRecord& caller = visit.caller_record;
    // Asked before the name, so a caller at his maximum does not search for a player in vain.
    if (game::at_maximum(visit_store(), caller)) {
        at_maximum_box({"", "You already have the maximum", "number of games and challenges!"});
        return;
    }
    const std::string name = ask_name({"", "Which player would you", "like to challenge?", "",
                                       "('?' for a list of players)"},
                                      [] { list_players(PlayerList::all); });
    if (name.empty()) return;
    PlayerRecord challengee {};
    // 0 is taken as no match and 1 as a player chosen into challengee; after any other result the
    // function returns without a message.
    const int found = find_player(0, name, challengee, "Challenge (Y/N/Q)", 0);
    if (found == 0) {
        show_message({"", "Sorry, there is no", name, "currently playing check!"});
        terminal::wait_space();
        return;
    }
    if (found != 1) return;
    // The refusals are settled before the colour menu, so no colour is asked for a challenge
    // already known to be refused.
    switch (game::challenge_refusal(visit_store(), caller, challengee)) {
    case game::ChallengeRefusal::none: break;
    case game::ChallengeRefusal::challenger_full: return; // not since the question above
    case game::ChallengeRefusal::refuses_challenges:
        show_message({"", text_of(challengee.name), "is not accepting challenges!"});
        terminal::wait_space();
        return;
    case game::ChallengeRefusal::challengee_full:
        at_maximum_box({text_of(challengee.name), "is already playing or", "challenging in the maximum",
                        "number of games!"});
        return;
    case game::ChallengeRefusal::self:
        show_message({"", "You can't play against yourself!"});
        terminal::wait_space();
        return;
    }

    char colour = 0;
    switch (terminal::menu_select(k_colour_menu, terminal::MenuShow::redraw_items)) {
    case 'B': colour = game::k_challenger_black; break;
    case 'R': colour = game::k_challenger_red; break;
    case 'C': colour = game::k_coin_toss; break;
    default: return;
    }
    const bool to_house = house::is_house(challengee);
    const game::Issued issued = game::issue_challenge(visit_store(), caller, challengee, colour);
    // issue_challenge gives a refusal of its own, and the house may answer only when it is none,
    // for only then is issued.challenge taken as the number of a new record.
    if (to_house && issued.refusal == game::ChallengeRefusal::none) play_house_challenge(issued.challenge);
}

void list_challenges(ChallengeList which) {
    using namespace terminal;
    // Rows start at screen row 7 and end at screen_height - 4: a screen of 24 lines holds 14 rows,
    // on 7 to 20.
    const int page_size = visit.door.screen_height - 10;
    int counter = 0;
    int shown = 0;
    bool page_started = false;
    bool quit = false;
    for (const ChallengeRecord& challenge : visit_store().list<ChallengeRecord>(type_challenge)) {
        game::check_challenge(visit_store(), challenge);
        if (!is_shown(challenge, which)) continue;
        // Unlike the player table, a page ends only before a row that is shown.
        if (counter == page_size) {
            // False means the caller wants no more pages. counter + 7 is the row just below the
            // last one shown, 21 after a full page of 14.
            if (!page_break(counter + 7, k_table_width)) {
                quit = true;
                break;
            }
            counter = 0;
            page_started = false;
        }
        // A page is drawn only once there is a row for it, so a list without any shown challenge
        // leaves no empty table behind.
        if (!page_started) start_page();
        page_started = true;
        goto_xy(counter + 7, k_table_column);
        put_text(table_line(text_of(challenge.challenger_name), text_of(challenge.challengee_name)));
        ++counter;
        // Unlike counter, this is not reset at a page break; after the walk it tells an empty list
        // from one that was shown.
        ++shown;
    }
    if (shown != 0) {
        // After a quit the page has already been ended by page_break.
        if (!quit) last_page_end(counter + 7, k_table_width);
        clear_screen();
        return;
    }
    if (which == ChallengeList::yours)
        show_message({"", "You have no challenges issued", "to other players!"});
    else
        show_message({"", "There aren't any challenges!"});
    wait_space();
}

void retract_challenge() {
    PlayerRecord& caller = visit.caller_record;
    bool holds_challenge = false;
    // Marked slots include challenges issued to the caller. Those pass this quick test too, and
    // the comparison with the challenger in the walk below leaves them out.
    for (std::uint16_t slot : caller.slots)
        if (slot & k_challenge_mark) holds_challenge = true;
    if (!holds_challenge) {
        show_message({"", "You have no challenges issued", "to other players!"});
        terminal::wait_space();
        return;
    }

    // Asks for names until the entry is empty or an offer is answered Y or Q; a name without a
    // match, or N to all its matches, brings the question back.
    for (;;) {
        const std::string name = ask_name({"", "Retract your challenge", "to which player?", "",
                                           "('?' for a list of challenges)"},
                                          [] { list_challenges(ChallengeList::yours); });
        if (name.empty()) return;
        int matches = 0;
        for (const ChallengeRecord& challenge : visit_store().list<ChallengeRecord>(type_challenge)) {
            game::check_challenge(visit_store(), challenge);
            // An answered challenge waits only for its report to the challenger.
            if (challenge.challenger != caller.user_number || game::is_answered(challenge) ||
                !terminal::contains_ignore_case(text_of(challenge.challengee_name), name))
                continue;
            // The match was made on the name kept in the challenge, so a challengee whose record
            // is gone can still be found.
            ++matches;
            const char answer = offer_retraction(challenge);
            // Y leaves as well as Q, so the walk does not go on over the challenges after one of
            // them has been retracted.
            if (answer != 'N') return;
        }
        if (matches == 0) {
            show_message({"", "You have no challenges to", name});
            terminal::wait_space();
        }
    }
}

} // namespace quorvel::players
