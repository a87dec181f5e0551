// PDN: the tag section and the move text of one game, lines of the move
// text kept within 79 columns.
#include "tools/pdn.h"

#include <charconv>
#include <string_view>

#include "core/format.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/notation.h"
#include "platform/cp437.h"

namespace quorvel::tools {

namespace {

// Writes one game as a block of tag lines, followed by the moves as a list of tokens that is
// wrapped into lines. Names and the site go through the same escaping before they enter a tag. The
// result string is made once and used twice, so the Result tag and the token that ends the game
// agree.
constexpr std::size_t k_line_width = 79;

// A game in which a multiple jump stopped while a jump was left says so in
// a tag of its own (readers pass over tags they do not know) and after each
// such move.
constexpr const char* k_stopped_rule = "English draughts, but a multiple capture may stop after any jump";
constexpr const char* k_stopped_comment = "{capture stopped}";

// A tag value between its quotes: backslash and quote escaped, control
// bytes as "?", code page 437 as UTF-8.
void append_tag_text(std::string& text, std::string_view cp437) {
    for (unsigned char byte : cp437) {
        if (byte == '\\' || byte == '"')
            text += '\\';
        if (byte < 0x20 || byte == 0x7F)
            text += '?';
        else if (byte & 0x80)
            platform::append_cp437_as_utf8(text, byte);
        else
            text += static_cast<char>(byte);
    }
}

void open_tag(std::string& text, const char* name) {
    text += '[';
    text += name;
    text += " \"";
}

void close_tag(std::string& text) { text += "\"]\n"; }

void add_tag(std::string& text, const char* name, std::string_view value) {
    open_tag(text, name);
    text += value;
    close_tag(text);
}

// A tag of text from the data file or the command line; "?" when it is
// empty.
void add_text_tag(std::string& text, const char* name, std::string_view cp437) {
    if (cp437.empty()) return add_tag(text, name, "?");
    open_tag(text, name);
    append_tag_text(text, cp437);
    close_tag(text);
}

// The local date of the game's start, "????.??.??" when it has none.
std::string pdn_date(StoredTime time) {
    return time == 0 ? "????.??.??" : local_time_text(time, "%Y.%m.%d", "????.??.??");
}

// How the game ended, as the comment before the result.
const char* ending_comment(int result) {
    switch (result) {
    case game::k_result_black_won: return "{Red has no move left}";
    case game::k_result_red_won: return "{Black has no move left}";
    case game::k_result_red_resigned: return "{Red resigned}";
    case game::k_result_black_resigned: return "{Black resigned}";
    case game::k_result_drawn: return "{Drawn by agreement}";
    default: return nullptr;
    }
}

// The move text, its tokens joined by spaces into lines within the width,
// appended to the text.
struct WrappedText {
    std::string& text;
    std::size_t line = 0;

    void add(std::string_view token) {
        if (line > 0 && line + 1 + token.size() > k_line_width) {
            text += '\n';
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += token;
        line += token.size();
    }
};

} // namespace

std::string pdn_result(int result) {
    switch (result) {
    case game::k_result_red_won:
    case game::k_result_black_resigned: return "1-0";
    case game::k_result_black_won:
    case game::k_result_red_resigned: return "0-1";
    case game::k_result_drawn: return "1/2-1/2";
    default: return "*";
    }
}

void append_pdn_game(std::string& text, const DataImage& image, const PlayerNames& names, int n,
                     const std::string& site, const std::string& event, const std::string& ending) {
    const GameRecord game = image.record<GameRecord>(n);
    const std::string result = pdn_result(game.result);
    if (event.empty()) {
        open_tag(text, "Event");
        text += "Quorvel game ";
        char number[8];
        text.append(number, std::to_chars(number, number + sizeof number, game.game_number).ptr);
        close_tag(text);
    } else {
        add_text_tag(text, "Event", event);
    }
    add_text_tag(text, "Site", site);
    add_tag(text, "Date", pdn_date(game.started_time));
    add_tag(text, "Round", "-");
    add_text_tag(text, "White", names(game.red_number));
    add_text_tag(text, "Black", names(game.black_number));
    add_tag(text, "Result", result);
    add_tag(text, "GameType", "21");
    const std::size_t variant_at = text.size(); // known once the moves are played
    text += '\n';

    const GameHistory history = game_history(image, game);
    WrappedText moves {text};
    game::Replay replay;
    bool stopped_any = false, legal = true; // past an illegal move the board is unknown
    for (std::size_t i = 0; i < history.moves.size(); ++i) {
        const MoveEntry& move = history.moves[i];
        if (i % 2 == 0) {
            char number[16];
            char* end = std::to_chars(number, number + sizeof number - 1, i / 2 + 1).ptr;
            *end++ = '.';
            moves.add(std::string_view(number, static_cast<std::size_t>(end - number)));
        }
        char notation[checkers::k_longest_notation];
        moves.add(std::string_view(notation, checkers::write_move_notation(move, notation)));
        const game::Replayed played = legal ? game::replay_move(replay, move) : game::Replayed::illegal;
        legal = played != game::Replayed::illegal;
        if (played == game::Replayed::stopped_short) {
            moves.add(k_stopped_comment);
            stopped_any = true;
        }
    }
    if (!history.broken.empty()) {
        moves.add(format("{The move history breaks here: %s; the game has %d moves}", history.broken.c_str(),
                         game.move_count));
    } else if (game.result == game::k_result_drawn && !ending.empty()) {
        moves.add("{Drawn: " + ending + "}");
    } else if (const char* comment = ending_comment(game.result)) {
        moves.add(comment);
    }
    moves.add(result);
    text += "\n\n";
    if (stopped_any) {
        std::string variant;
        add_tag(variant, "Variant", k_stopped_rule);
        text.insert(variant_at, variant);
    }
}

std::string pdn_game(const DataImage& image, const PlayerNames& names, int n, const std::string& site,
                     const std::string& event) {
    std::string text;
    append_pdn_game(text, image, names, n, site, event);
    return text;
}

} // namespace quorvel::tools
