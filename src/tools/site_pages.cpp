// The HTML of the games site. Every text taken from the data file goes
// through html_escape; everything else on a page is fixed here, so no
// caller can add markup or script to it.
#include "tools/site_pages.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "core/format.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/notation.h"
#include "house/house_player.h"
#include "tools/html_text.h"
#include "tools/runs_in_order.h"
#include "tools/site_board.h"

namespace quorvel::tools {

using namespace checkers;
using namespace game;

namespace {

// Seconds in a day, as the times here are in seconds; dividing a difference of two times by it
// gives whole days.
constexpr std::int64_t k_day = 86400;

// The local date of a time, as the door's own dates are.
std::string local_date(std::int64_t time) { return local_date_text(time, ""); }

// A time's cell, of its date; nothing for no time.
void append_date_cell(std::string& html, std::int64_t time, const std::string& date) {
    // A time of 0 or less stands for none. Nothing is added then, so the caller's table cell stays
    // empty instead of showing a date of 1970.
    if (time <= 0) return;
    html += "<time datetime=\"";
    html += date;
    html += "\">";
    html += date;
    html += "</time>";
}

// The date is worked out only for a time above 0, so no time gives an empty string, which callers
// can put into a cell as it is.
std::string date_cell(std::int64_t time) {
    std::string html;
    if (time > 0) append_date_cell(html, time, local_date(time));
    return html;
}

// Both conditions are needed. A game that was closed while its result still says running counts as
// finished, and then falls to the default cases of result_text and ending_text: "Abandoned", "A
// player was removed from the game".
bool running(const GameRecord& game) { return game.result == k_result_running && game.closed == 0; }
// The form that std::none_of and std::all_of need, as they pass whole SiteGame elements and not
// records.
bool is_running(const SiteGame& game) { return running(game.record); }

// Any value but k_red_to_move counts as Black, just as in the red_next tests below, so the side
// named and the player named beside it agree.
const char* side_name(char to_move) { return to_move == game::k_red_to_move ? "Red" : "Black"; }

// The side goes into the class attribute unescaped, so pass only a fixed word; the callers here
// pass "black" or "red". Screen readers skip the dot.
std::string side_mark(const char* side) {
    return format("<span class=\"side %s\" aria-hidden=\"true\">●</span> ", side);
}

// Who won, and how the game ended.
std::string result_text(const GameRecord& game) {
    // A resignation is a win for the other side, so red_resigned reads "Black won". The default
    // also takes a closed game whose result is still the running one.
    switch (game.result) {
    case k_result_black_won: return "Black won";
    case k_result_red_won: return "Red won";
    case k_result_red_resigned: return "Black won";
    case k_result_black_resigned: return "Red won";
    case k_result_drawn: return "Drawn";
    default: return "Abandoned";
    }
}
// Returns HTML: the league's words are escaped here, and the other endings are fixed texts.
// Callers must not escape the result again.
std::string ending_text(const SiteGame& site_game) {
    const GameRecord& game = site_game.record;
    if (game.result == k_result_drawn && !site_game.ended_by.empty()) { // by the league, not the players
        std::string why = html_escape(site_game.ended_by);
        // The test for an empty ended_by above is what lets the first character be read. The cast
        // to unsigned char is needed because toupper is undefined for negative values, which a
        // plain char can hold for bytes above 127.
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        return why;
    }
    // These cases must stay in step with result_text, since state_text joins the two: a win that
    // is no resignation means that the other side could not move, giving "Black won: Red could not
    // move."
    switch (game.result) {
    case k_result_black_won: return "Red could not move";
    case k_result_red_won: return "Black could not move";
    case k_result_red_resigned: return "Red resigned";
    case k_result_black_resigned: return "Black resigned";
    case k_result_drawn: return "Agreed by both players";
    default: return "A player was removed from the game";
    }
}

// A stamp of 0 means that there is no move time to count from, so the days of waiting then run
// from the start of the game.
std::int64_t last_move_time(const GameRecord& game) {
    return game.stamp_time != 0 ? game.stamp_time : game.started_time;
}

// The title is inserted as it is, so it must already be HTML; game_page builds it from names that
// SiteNames has escaped.
std::string page_start(const std::string& title) {
    // The policy lets styles, scripts and images load from the site's own files only. Inline
    // script and style are refused by the browser, so anything added to a page must go into
    // site.css, board.js or another file of the site.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'self'; "
           "script-src 'self'; img-src 'self'\">\n"
           "<title>" +
           title + "</title>\n<link rel=\"stylesheet\" href=\"site.css\">\n</head>\n<body>\n";
}

// The script tag comes after the page's content, so the board and its buttons are already in the
// document when the script runs. Only game_page asks for it.
std::string page_end(std::int64_t now, bool with_script) {
    std::string end = "<footer><p>Made by quorvel site on " + date_cell(now) + ".</p></footer>\n";
    if (with_script) end += "<script src=\"board.js\"></script>\n";
    return end + "</body>\n</html>\n";
}

// Takes the faults as plain text and escapes them here. With no faults it returns an empty string,
// so callers can add it without a test.
std::string faults_notice(const std::vector<std::string>& faults) {
    if (faults.empty()) return "";
    std::string notice = "<div class=\"notice\" role=\"alert\">\n<p><strong>Part of the data file could not be "
                         "read.</strong> Everything else is shown.</p>\n<ul>\n";
    for (const std::string& fault : faults) notice += "<li>" + html_escape(fault) + "</li>\n";
    return notice + "</ul>\n</div>\n";
}

std::string game_link(const SiteGame& game) {
    return format("<a href=\"%s\">Game %d</a>", game_page_name(game).c_str(), game.number);
}

// Appends straight to the text, which spares the standings a temporary string for each figure. The
// longest 64-bit number takes 20 characters with its sign, so 24 always suffice and the error code
// needs no look. to_chars writes no closing zero, hence the append up to its end pointer.
void append_number(std::string& text, long long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// The whole part is left out only for a single half: 0 gives "0", 1 gives "½", 2 gives "1" and 5
// gives "2½".
void append_score(std::string& text, int halves) {
    if (halves != 1) append_number(text, halves / 2);
    if (halves % 2 != 0) text += "½";
}

// last_on is the date already made by date_last_visits; the record's own time serves only to
// decide whether there is one to show.
void append_standing_row(std::string& html, const Standing& row, const std::string& last_on) {
    const PlayerRecord& p = *row.player;
    html += "<tr><td class=\"number\">";
    append_number(html, row.rank);
    html += "</td><td>";
    append_html_escaped(html, house::listed_name(p));
    html += "</td><td class=\"number\">";
    append_score(html, row.score_halves);
    // The braces bring the record's fields to int, as a list in a range-for needs one type, and
    // would refuse to compile if a field could lose digits by it.
    for (const int figure : {int {p.games_won}, int {p.games_lost}, int {p.games_drawn}, row.running}) {
        html += "</td><td class=\"number\">";
        append_number(html, figure);
    }
    html += "</td><td>";
    append_date_cell(html, p.last_on, last_on);
    html += "</td></tr>\n";
}

// The rows are made a run at a time on a few threads (tools/runs_in_order.h).
void standing_rows(const Standings& standings, ToolOutput& page) {
    constexpr std::size_t k_run_rows = 512;
    // The function runs on several threads at once, so it may only read the standings and must
    // write to nothing but the html it is given.
    write_in_runs(standings.rows.size(), k_run_rows, page, [&](std::string& html, std::size_t i) {
        const Standing& row = standings.rows[i];
        // last_on is indexed by the player's place in the SiteData, not by i, which is the place
        // after ranking. It must therefore have an entry for every place before the rows are made.
        append_standing_row(html, row, standings.last_on[row.place]);
    });
}

void standings(const Standings& standings, ToolOutput& page) {
    page.put("<section id=\"standings\">\n<h2>Standings</h2>\n"
             "<p>Players are ranked by their score: one point for each game won and half a point for "
             "each draw. Players with the same score are ranked by fewer games lost.</p>\n");
    // This can happen even with players on the list, since rank_players leaves some of them out.
    if (standings.rows.empty()) {
        page.put("<p>No players yet.</p>\n</section>\n");
        return;
    }
    page.put("<table>\n<thead><tr><th scope=\"col\" class=\"number\">Rank</th><th scope=\"col\">Player</th>"
             "<th scope=\"col\" class=\"number\">Score</th><th scope=\"col\" class=\"number\">Won</th>"
             "<th scope=\"col\" class=\"number\">Lost</th><th scope=\"col\" class=\"number\">Drawn</th>"
             "<th scope=\"col\" class=\"number\">Playing</th><th scope=\"col\">Last on</th></tr></thead>\n<tbody>\n");
    standing_rows(standings, page);
    page.put("</tbody>\n</table>\n</section>\n");
}

void running_games(const SiteData& data, const SiteNames& names, std::int64_t now, ToolOutput& page) {
    page.put("<section id=\"running\">\n<h2>Games being played</h2>\n");
    // Looked for beforehand, so that the table's head is not put out with no rows under it.
    if (std::none_of(data.games.begin(), data.games.end(), is_running)) {
        page.put("<p>No game is being played.</p>\n</section>\n");
        return;
    }
    page.put("<table>\n<thead><tr><th scope=\"col\">Game</th><th scope=\"col\">Black</th><th scope=\"col\">Red</th>"
             "<th scope=\"col\">To move</th><th scope=\"col\" class=\"number\">Moves</th>"
             "<th scope=\"col\" class=\"number\">Days since the last move</th></tr></thead>\n<tbody>\n");
    for (const SiteGame& game : data.games) {
        const GameRecord& g = game.record;
        if (!running(g)) continue;
        // Whole days, rounded down: 200000 seconds are 2 days. A last move later than now, as
        // after a change of the clock, would give a negative number and is shown as 0.
        const std::int64_t days = std::max<std::int64_t>(0, (now - last_move_time(g)) / k_day);
        const bool red_next = g.to_move == game::k_red_to_move;
        // The names come escaped from SiteNames, so they go in as they are. The temporary strings
        // behind the c_str() calls live until the whole statement ends. The days are cast because
        // the type behind std::int64_t differs between platforms, while %lld needs a long long.
        page.put(format("<tr><td>%s</td><td>%s%s</td><td>%s%s</td><td>%s%s</td><td class=\"number\">%d</td>"
                        "<td class=\"number\">%lld</td></tr>\n",
                        game_link(game).c_str(), side_mark("black").c_str(), names(g.black_number).c_str(),
                        side_mark("red").c_str(), names(g.red_number).c_str(),
                        side_mark(red_next ? "red" : "black").c_str(),
                        names(red_next ? g.red_number : g.black_number).c_str(), std::max<int>(0, g.move_count),
                        static_cast<long long>(days)));
    }
    page.put("</tbody>\n</table>\n</section>\n");
}

void finished_games(const SiteData& data, const SiteNames& names, ToolOutput& page) {
    page.put("<section id=\"finished\">\n<h2>Finished games</h2>\n");
    // Also true when there are no games at all, so an empty file gets this text too.
    if (std::all_of(data.games.begin(), data.games.end(), is_running)) {
        page.put("<p>No game has been finished yet.</p>\n</section>\n");
        return;
    }
    page.put("<table>\n<thead><tr><th scope=\"col\">Game</th><th scope=\"col\">Black</th><th scope=\"col\">Red</th>"
             "<th scope=\"col\">Result</th><th scope=\"col\">How it ended</th><th scope=\"col\">Date</th></tr>"
             "</thead>\n<tbody>\n");
    for (const SiteGame& game : data.games) {
        const GameRecord& g = game.record;
        // The exact opposite of the test in running_games, so each game is listed in one of the
        // two tables and never in both.
        if (running(g)) continue;
        // A game without an ending time is dated by its last stamp; with neither, date_cell leaves
        // the cell empty.
        page.put(format("<tr><td>%s</td><td>%s%s</td><td>%s%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n",
                        game_link(game).c_str(), side_mark("black").c_str(), names(g.black_number).c_str(),
                        side_mark("red").c_str(), names(g.red_number).c_str(), result_text(g).c_str(),
                        ending_text(game).c_str(), date_cell(g.ended_time != 0 ? g.ended_time : g.stamp_time).c_str()));
    }
    page.put("</tbody>\n</table>\n</section>\n");
}

std::string marks_word(const std::vector<int>& path) {
    // The words are joined by spaces in data-marks, one for each position. An empty word would be
    // lost between the spaces and shift the later ones against data-positions, so a position
    // without a path gets a dash.
    if (path.empty()) return "-";
    std::string word;
    // Squares numbered 11, 18 and 25 give "11-18-25": the dash goes before each square but the
    // first.
    for (int square : path) word += format("%s%d", word.empty() ? "" : "-", square_number(square));
    return word;
}

// Returns HTML for the head of a game's page: the result and the ending once the game is over,
// otherwise who is to move and for how long, with any open draw offer.
std::string state_text(const SiteGame& game, const SiteNames& names, std::int64_t now) {
    const GameRecord& g = game.record;
    if (!running(g)) {
        std::string text = result_text(g) + ": " + ending_text(game) + ".";
        if (g.ended_time != 0) text += " Ended on " + date_cell(g.ended_time) + ".";
        return text;
    }
    const bool red_next = g.to_move == game::k_red_to_move;
    const std::int64_t days = std::max<std::int64_t>(0, (now - last_move_time(g)) / k_day);
    // The plural is chosen for all but exactly 1, giving "0 days", "1 day" and "2 days".
    std::string text = format("%s to move: %s, since %s (%lld day%s).", side_name(g.to_move),
                              names(red_next ? g.red_number : g.black_number).c_str(),
                              date_cell(last_move_time(g)).c_str(), static_cast<long long>(days), days == 1 ? "" : "s");
    if (g.draw_state == k_red_offers_draw) text += " Red has offered a draw.";
    if (g.draw_state == k_black_offers_draw) text += " Black has offered a draw.";
    return text;
}

std::string move_table(const SiteGame& game, const GamePositions& replayed) {
    // The positions include the start, so there is one more of them than moves. The list must hold
    // at least the start, or this unsigned subtraction would wrap round to a huge number.
    const std::size_t moves = replayed.positions.size() - 1;
    if (moves == 0) return "<p>No moves have been made yet.</p>\n";
    std::string html = "<p><a href=\"#move-0\" id=\"move-0\">Start position</a></p>\n"
                       "<table class=\"moves\">\n<thead><tr><th scope=\"col\" class=\"number\">Move</th>"
                       "<th scope=\"col\">Black</th><th scope=\"col\">Red</th></tr></thead>\n<tbody>\n";
    // Each row takes two moves, Black's odd one and Red's even one. With 5 moves, k runs 1, 3, 5;
    // the last row is numbered (5 + 1) / 2 = 3, and as move 6 does not exist, Red's cell is left
    // empty.
    for (std::size_t k = 1; k <= moves; k += 2) {
        html += format("<tr><td class=\"number\">%zu</td>", (k + 1) / 2);
        for (std::size_t ply = k; ply < k + 2; ++ply) {
            if (ply > moves) {
                html += "<td></td>";
                continue;
            }
            // Moves are counted from 1 in the links and from 0 in game.moves. Each link points to
            // its own id, so that "#move-7" in the address names the position after move 7, and
            // "#move-0" the start.
            html += format("<td><a href=\"#move-%zu\" id=\"move-%zu\">%s</a></td>", ply, ply,
                           move_notation(game.moves[ply - 1]).c_str());
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

} // namespace

// Needs a game whose moves have been read and replayed, with a path for each position. The names
// are already escaped and go into the title and the text as they are.
std::string game_page(const SiteGame& game, const SiteNames& names, std::int64_t now) {
    const GameRecord& g = game.record;
    const GamePositions& replayed = game.replayed;

    std::string html = page_start(format("Game %d: ", game.number) + names(g.black_number) + " against " +
                                  names(g.red_number));
    html += "<header>\n<nav><a href=\"index.html\">All games and standings</a></nav>\n";
    html += format("<h1>Game %d</h1>\n", game.number);
    html += "<p>" + side_mark("black") + "Black: " + names(g.black_number) + "<br>" + side_mark("red") +
            "Red: " + names(g.red_number) + "</p>\n";
    html += "<p>" + state_text(game, names, now) + "</p>\n</header>\n";
    // Only this game's own faults are shown here; those given for the whole file go to index_page.
    html += faults_notice(game.faults) + "<main class=\"game\">\n";

    // Without the script the board shows the position the game is in now.
    std::string words;
    std::string marks;
    // Both lists are made in one loop so that word i of the one belongs to word i of the other.
    for (std::size_t i = 0; i < replayed.positions.size(); ++i) {
        words += (i ? " " : "") + position_word(replayed.positions[i].data());
        marks += (i ? " " : "") + marks_word(replayed.paths[i]);
    }
    const std::size_t moves = replayed.positions.size() - 1;
    html += "<figure id=\"board\" data-positions=\"" + words + "\" data-marks=\"" + marks + "\">\n";
    // The board is drawn from the record itself, while the marks on it are the path of the last
    // replayed move.
    html += board_svg(g.board, replayed.paths.back()) + "\n";
    html += format("<figcaption id=\"board-caption\">%s</figcaption>\n",
                   moves == 0 ? "Start position" : format("Position after move %zu of %zu", moves, moves).c_str());
    // The buttons start hidden because they do nothing without the script.
    html += "<p class=\"stepper\" id=\"stepper\" hidden>"
            "<button type=\"button\" id=\"step-first\" title=\"Home\">First</button>"
            "<button type=\"button\" id=\"step-back\" title=\"Left arrow\">Back</button>"
            "<button type=\"button\" id=\"step-forward\" title=\"Right arrow\">Forward</button>"
            "<button type=\"button\" id=\"step-last\" title=\"End\">Last</button><br>"
            "Keys: left and right arrows step, Home and End go to the start and the end.</p>\n";
    html += board_legend();
    html += "</figure>\n<section>\n<h2>Moves</h2>\n" + move_table(game, replayed);
    html += "<p><a href=\"" + game_pdn_name(game) + "\">The game in PDN</a>, for checkers programs.</p>\n";
    html += "</section>\n</main>\n";
    return html + page_end(now, true);
}

SiteNames::SiteNames(const SiteData& data) {
    // Only the games' players are named through this table (the standings
    // name their own), and a board may have many more players than games.
    std::vector<bool> playing(1 << 16, false);
    // User numbers are signed 16-bit values; the cast turns them into an index from 0 to 65535, so
    // -1 lands on 65535 and no number falls outside the table's 65536 places.
    for (const SiteGame& game : data.games)
        for (const std::int16_t number : {game.record.red_number, game.record.black_number})
            playing[static_cast<std::uint16_t>(number)] = true;
    // Names are escaped once, here, so users of the table must not escape them again. If two
    // records share a number, emplace keeps the first one's name.
    for (const PlayerRecord* p : data.players)
        if (playing[static_cast<std::uint16_t>(p->user_number)])
            names_.emplace(p->user_number, html_escape(field_text(p->name, sizeof p->name)));
}

// The number is cut to 16 bits to match the keys: 40000 is looked up as -25536. The text for an
// unknown player holds nothing but fixed words and the number, so it needs no escaping.
std::string SiteNames::operator()(int user_number) const {
    auto found = names_.find(static_cast<std::int16_t>(user_number));
    if (found != names_.end()) return found->second;
    return format("(player %d, no longer on the list)", user_number);
}

// Made of the number alone, so it can stand in a link unescaped; two games share a file name only
// if they share a number.
std::string game_page_name(const SiteGame& game) { return format("game-%d.html", game.number); }
std::string game_pdn_name(const SiteGame& game) { return format("game-%d.pdn", game.number); }

// The league's players of every board, by their rating.
void league_standings(const SiteData& data, ToolOutput& page) {
    // Without a league the whole section is left out, not shown empty.
    if (data.league.empty()) return;
    // A copy, as the data is const and the sort reorders the rows.
    std::vector<LeagueStanding> rows = data.league_players;
    // Players with equal ratings keep their order in the data. The unrounded ratings are compared,
    // so two rows can show the same whole number and still be in a definite order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LeagueStanding& a, const LeagueStanding& b) { return a.rating > b.rating; });
    page.put("<section id=\"league\">\n<h2>The league " + html_escape(data.league) +
             "</h2>\n<p>The players of every board of the league, each named with his board's tag, and "
             "their league games. The rating is Elo's, reckoned over league games only: everyone starts at "
             "1500, and each game moves it by 32 times the difference between the score (1, ½ or 0) and "
             "the score the two ratings expected as the game began; each player's own board reckons it.</p>\n");
    page.put("<table>\n<thead><tr><th scope=\"col\">Player</th><th scope=\"col\">Board</th>"
             "<th scope=\"col\" class=\"number\">Won</th><th scope=\"col\" class=\"number\">Lost</th>"
             "<th scope=\"col\" class=\"number\">Drawn</th><th scope=\"col\" class=\"number\">Rating</th>"
             "</tr></thead>\n<tbody>\n");
    for (const LeagueStanding& row : rows) {
        // Split at the last '@', so a name may contain one itself: "A@B@X" is player "A@B" of
        // board "X". Without any '@', rfind gives npos, npos + 1 wraps to 0, and both cells show
        // the whole id.
        const std::size_t at = row.id.rfind('@');
        page.put("<tr><td>" + html_escape(row.id.substr(0, at)) + "</td><td>" + html_escape(row.id.substr(at + 1)) +
                 "</td>" +
                 format("<td class=\"number\">%d</td><td class=\"number\">%d</td><td class=\"number\">%d</td>"
                        "<td class=\"number\">%.0f</td></tr>\n",
                        row.won, row.lost, row.drawn, row.rating));
    }
    page.put("</tbody>\n</table>\n</section>\n");
}

// Counts each player's running games, collects the rows, sorts them and then numbers them. It adds
// to standings.rows without clearing it, so call it once on an empty Standings. It leaves last_on
// alone, which is what lets date_last_visits run beside it.
void rank_players(const SiteData& data, Standings& standings) {
    std::vector<int> playing(1 << 16, 0); // running games by user number
    for (const SiteGame& game : data.games) {
        if (!running(game.record)) continue;
        ++playing[static_cast<std::uint16_t>(game.record.red_number)];
        ++playing[static_cast<std::uint16_t>(game.record.black_number)];
    }
    std::vector<Standing>& rows = standings.rows;
    rows.reserve(data.players.size());
    for (std::size_t place = 0; place < data.players.size(); ++place) {
        const PlayerRecord& player = *data.players[place];
        // As in the door's own player list: one who refuses challenges and
        // holds no game or challenge is not shown to others.
        const bool holds = std::any_of(std::begin(player.slots), std::end(player.slots), [](auto s) { return s; });
        // Both must hold for a player to be left out. The place stored below is still the one in
        // data.players, so skipping a player does not shift the others' dates.
        if ((player.option_bits & k_refuses_challenges) && !holds) continue;
        // The score is kept in halves to stay a whole number: 3 wins and 1 draw make 7, shown as
        // 3½. The last 0 is the rank, which can be set only after the sort.
        rows.push_back({&player, place, playing[static_cast<std::uint16_t>(player.user_number)],
                        2 * player.games_won + player.games_drawn, player.games_lost, 0});
    }
    // Players equal in both score and losses keep their order in the player list, so the same data
    // always gives the same page.
    std::stable_sort(rows.begin(), rows.end(), [](const Standing& a, const Standing& b) {
        if (a.score_halves != b.score_halves) return a.score_halves > b.score_halves;
        return a.games_lost < b.games_lost;
    });
    // Tied players share a rank and the next one counts them all: with equal losses, scores of 6,
    // 4, 4 and 2 are ranked 1, 2, 2, 4. Comparing with the row before is enough because the rows
    // are sorted.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool tied = i > 0 && rows[i - 1].score_halves == rows[i].score_halves &&
                          rows[i - 1].games_lost == rows[i].games_lost;
        rows[i].rank = tied ? rows[i - 1].rank : static_cast<int>(i) + 1;
    }
}

// Covers every player, even those rank_players leaves out, so that a row's place can index it
// directly. Entries without a visit keep the empty string that resize gave them.
void date_last_visits(const SiteData& data, Standings& standings) {
    standings.last_on.resize(data.players.size());
    for (std::size_t place = 0; place < data.players.size(); ++place)
        if (data.players[place]->last_on > 0) standings.last_on[place] = local_date(data.players[place]->last_on);
}

// `ranked` must have been through both rank_players and date_last_visits. It is not called
// standings here, as that would hide the function of that name called below.
void index_page(const SiteData& data, const Standings& ranked, const SiteNames& names,
                const std::vector<std::string>& faults,
                std::int64_t now, ToolOutput& page) {
    page.put(page_start("Checkers: standings and games"));
    page.put("<header>\n<h1>Checkers</h1>\n<p>Play-by-mail checkers on this board: one move a visit. "
             "<a href=\"#standings\">Standings</a> · <a href=\"#running\">Games being played</a> · "
             "<a href=\"#finished\">Finished games</a></p>\n</header>\n<main>\n");
    page.put(faults_notice(faults));
    standings(ranked, page);
    league_standings(data, page);
    running_games(data, names, now, page);
    finished_games(data, names, page);
    page.put("</main>\n");
    // No script is asked for, as this page has no board to step through.
    page.put(page_end(now, false));
}

} // namespace quorvel::tools
