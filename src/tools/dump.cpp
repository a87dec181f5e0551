// Building the dump from the records as they stand, damage included: each
// record type is read in record order, so nothing depends on the lists.
#include "tools/dump.h"

#include <cmath>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/format.h"
#include "datafile/activity_log.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/notation.h"
#include "house/house_player.h"
#include "tools/cp437_text.h"
#include "tools/pdn.h"
#include "tools/player_names.h"

namespace quorvel::tools {

namespace {

// The last time shown and its text: a record's stamps, and those of records
// written together, are mostly the same second, formatted once.
struct TimeText {
    StoredTime time = 0;
    std::string text;
    bool held = false;

    const std::string& of(StoredTime stamp) {
        if (!held || stamp != time) {
            text = local_time_text(stamp, "%Y-%m-%d %H:%M:%S", "");
            time = stamp;
            held = true;
        }
        return text;
    }
};

// Writes one record's part of the document as it goes, in either form:
// JSON indented by two a level (its lines after the first `base` further
// in, as it stands inside the whole document), or lines of "name: value"
// from `base` in, a member that holds others on a line of its own with
// them below it two further in, and "name: none" for an empty list.
class Writer {
public:
    Writer(bool json, std::string& out, const std::string& base, TimeText& times)
        : json_(json), out_(out), base_(base), times_(times) {}

    void number(std::string_view key, long long value) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        scalar(key, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    void flag(std::string_view key, bool value) { scalar(key, json_ ? (value ? "true" : "false") : (value ? "yes" : "no")); }
    void null(std::string_view key) { scalar(key, json_ ? "null" : "-"); }
    void text(std::string_view key, std::string_view value) {
        member(key);
        if (!json_) out_ += ": ";
        quoted(value);
        if (!json_) out_ += '\n';
    }
    // A time of the file, null when it has none or cannot be shown.
    void time(std::string_view key, StoredTime time) {
        const std::string& text = times_.of(time);
        if (time == 0 || text.empty()) null(key);
        else this->text(key, text);
    }
    // A list of strings, given one by one between open_texts and
    // close_texts: one a line in JSON, on the member's own line, split by
    // spaces, as text.
    void open_texts(std::string_view key, bool empty) {
        if (json_) return open(key, '[');
        out_ += indent_;
        out_ += key;
        out_ += empty ? ": none" : ":";
    }
    void text_item(std::string_view value) {
        if (json_) member({});
        else out_ += ' ';
        quoted(value);
    }
    void close_texts() {
        if (json_) close(']');
        else out_ += '\n';
    }
    // An object that holds members, or a list of objects; no key ({}) for
    // an element of a list ("-" as text).
    void open_object(std::string_view key) { open(key, '{'); }
    void close_object() { close('}'); }
    void open_list(std::string_view key, bool empty) {
        if (!json_ && empty) {
            out_ += indent_;
            out_ += key;
            out_ += ": none\n";
            indent_ += "  ";
            return;
        }
        open(key, '[');
    }
    void close_list() { close(']'); }

private:
    // Appends the value in quotes, escaped as the form escapes.
    void quoted(std::string_view value) {
        if (!json_) return datafile::append_log_quoted(out_, value);
        // Printable ASCII without a quote or a backslash stands as it is.
        if (std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; })) {
            out_ += '"';
            out_ += value;
            out_ += '"';
            return;
        }
        out_ += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Starts a value inside the open object or list (JSON), or its line.
    void member(std::string_view key) {
        if (!json_) {
            out_ += indent_;
            out_ += key.data() ? key : "-";
            return;
        }
        if (!first_.empty()) {
            out_.append(std::string_view(separator_).substr(first_.back() ? 1 : 0));
            first_.back() = false;
        }
        if (key.data()) {
            out_ += '"';
            out_ += key;
            out_ += "\": ";
        }
    }
    void scalar(std::string_view key, std::string_view value) {
        member(key);
        if (!json_) out_ += ": ";
        out_ += value;
        if (!json_) out_ += '\n';
    }
    void open(std::string_view key, char bracket) {
        member(key);
        if (json_) {
            out_ += bracket;
            first_.push_back(true);
            separator_ += "  ";
        } else {
            out_ += '\n';
            indent_ += "  ";
        }
    }
    void close(char bracket) {
        if (!json_) {
            indent_.resize(indent_.size() - 2);
            return;
        }
        const bool empty = first_.back();
        first_.pop_back();
        separator_.resize(separator_.size() - 2);
        if (!empty) out_.append(std::string_view(separator_).substr(1));
        out_ += bracket;
    }

    bool json_;
    std::string& out_;
    const std::string& base_;
    TimeText& times_;
    std::string indent_ = base_;              // text: where a member's line starts
    std::vector<bool> first_;                 // JSON: per open object or list, whether nothing is in it yet
    std::string separator_ = ",\n" + base_;   // JSON: before a member, its comma left out for the first
};

// A text field of a record as UTF-8.
void field(Writer& w, std::string_view key, const char* field, std::size_t size) {
    const std::string_view bytes(field, static_cast<std::size_t>(std::find(field, field + size, '\0') - field));
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) w.text(key, bytes);
    else w.text(key, utf8_of(std::string(bytes)));
}

void player_ref(Writer& w, std::string_view key, const PlayerNames& names, int user_number) {
    const std::string name = names(user_number);
    w.open_object(key);
    w.number("user_number", user_number);
    if (name.empty()) w.null("name");
    else w.text("name", utf8_of(name));
    w.close_object();
}

void settings(Writer& w, const HeaderRecord& h, const DataImage& image) {
    w.open_object("settings");
    w.number("file_version", h.file_version);
    w.number("records", image.count());
    w.time("created", h.stamp_time);
    w.number("daily_minutes", h.daily_minutes);
    w.number("idle_minutes", h.idle_minutes);
    w.number("max_games", h.max_games);
    w.number("keep_days", h.keep_days);
    w.number("comm_base", h.comm_base);
    w.number("comm_irq", h.comm_irq);
    w.number("upgrade_pending", h.upgrade_pending);
    w.close_object();
}

void player(Writer& w, int n, const PlayerRecord& p) {
    w.open_object({});
    w.number("record", n);
    w.number("user_number", p.user_number);
    field(w, "name", p.name, sizeof p.name);
    w.time("last_on", p.last_on);
    w.number("games_won", p.games_won);
    w.number("games_lost", p.games_lost);
    w.number("games_drawn", p.games_drawn);
    w.number("minutes_today", p.minutes_today);
    w.flag("show_captured", (p.option_bits & k_show_captured) != 0);
    w.flag("refuses_challenges", (p.option_bits & k_refuses_challenges) != 0);
    w.flag("black_and_white", (p.option_bits & k_black_and_white) != 0);
    w.number("blink_delay", p.blink_delay);
    field(w, "piece_chars", p.piece_chars, sizeof p.piece_chars);
    field(w, "team_identifiers", p.team_identifiers, sizeof p.team_identifiers);
    const bool no_slots = std::all_of(p.slots, p.slots + k_slot_count, [](std::uint16_t slot) { return slot == 0; });
    w.open_list("slots", no_slots);
    for (int s = 0; s < k_slot_count; ++s) {
        const std::uint16_t slot = p.slots[s];
        if (slot == 0) continue;
        w.open_object({});
        w.number("slot", s + 1);
        if (slot & k_challenge_mark) w.number("challenge_record", slot & ~k_challenge_mark);
        else w.number("game_record", slot);
        w.close_object();
    }
    w.close_list();
    // The house player's level is kept in its blink_delay.
    if (house::is_house(p)) w.number("house_level", house::level_of(p));
    w.close_object();
}

const char* colour_text(char choice) {
    switch (choice) {
    case 'a': return "the challenger plays black";
    case 'b': return "the challenger plays red";
    case 'c': return "a coin toss";
    default: return "unknown";
    }
}

void challenge(Writer& w, int n, const ChallengeRecord& c) {
    const char* answer = c.answer == game::k_accepted ? "accepted"
                         : c.answer == game::k_refused ? "rejected"
                         : c.answer == 0               ? "open"
                                                       : "unknown";
    w.open_object({});
    w.number("record", n);
    w.open_object("challenger");
    w.number("user_number", c.challenger);
    field(w, "name", c.challenger_name, sizeof c.challenger_name);
    w.close_object();
    w.open_object("challengee");
    w.number("user_number", c.challengee);
    field(w, "name", c.challengee_name, sizeof c.challengee_name);
    w.close_object();
    w.text("colours", colour_text(c.colour_choice));
    w.text("answer", answer);
    // The door stamps a challenge again when it is answered, so only an
    // open one still holds the time it was issued.
    if (c.answer == 0) {
        w.time("issued", c.stamp_time);
        w.null("answered");
    } else {
        w.null("issued");
        w.time("answered", c.answer_time);
    }
    w.number("game_record", c.game_record);
    w.close_object();
}

const char* result_text(int result) {
    switch (result) {
    case game::k_result_running: return "in progress";
    case game::k_result_black_won: return "black won: red had no move";
    case game::k_result_red_won: return "red won: black had no move";
    case game::k_result_red_resigned: return "red resigned";
    case game::k_result_black_resigned: return "black resigned";
    case game::k_result_drawn: return "drawn by agreement";
    default: return "unknown";
    }
}

const char* draw_text(int state) {
    switch (state) {
    case game::k_no_draw_offer: return "none";
    case game::k_red_offers_draw: return "red offers a draw";
    case game::k_black_offers_draw: return "black offers a draw";
    case game::k_red_refused_draw: return "red declined black's offer";
    case game::k_black_refused_draw: return "black declined red's offer";
    default: return "unknown";
    }
}

// Rows from black's side (row 0) down: b B r R pieces, '.' an empty dark
// square, ' ' a light one, '?' a byte that is no piece.
void board_rows(Writer& w, const GameRecord& g) {
    w.open_texts("board", false);
    for (int row = 0; row < 8; ++row) {
        char text[8];
        for (int column = 0; column < 8; ++column) {
            const int s = row * 8 + column;
            switch (g.board[s]) {
            case checkers::k_empty: text[column] = checkers::square_number(s) ? '.' : ' '; break;
            case checkers::k_black_man: text[column] = 'b'; break;
            case checkers::k_black_king: text[column] = 'B'; break;
            case checkers::k_red_man: text[column] = 'r'; break;
            case checkers::k_red_king: text[column] = 'R'; break;
            default: text[column] = '?'; break;
            }
        }
        w.text_item(std::string_view(text, sizeof text));
    }
    w.close_texts();
}

void game(Writer& w, const DataImage& image, const PlayerNames& names, int n, const GameRecord& g,
          const LeagueView* league) {
    const GameHistory history = game_history(image, g);
    w.open_object({});
    w.number("record", n);
    w.number("number", g.game_number);
    player_ref(w, "red", names, g.red_number);
    player_ref(w, "black", names, g.black_number);
    w.text("to_move", g.to_move == game::k_black_to_move ? "black" : g.to_move == game::k_red_to_move ? "red" : "unknown");
    w.text("result", result_text(g.result));
    w.text("pdn_result", pdn_result(g.result));
    w.flag("closed", g.closed != 0);
    w.text("draw_offer", draw_text(g.draw_state));
    w.time("started", g.started_time);
    w.time("last_move", g.stamp_time);
    w.time("ended", g.ended_time);
    w.number("move_count", g.move_count);
    w.open_texts("moves", history.moves.empty());
    for (const MoveEntry& move : history.moves) {
        char notation[checkers::k_longest_notation];
        w.text_item(std::string_view(notation, checkers::write_move_notation(move, notation)));
    }
    w.close_texts();
    if (!history.broken.empty()) w.text("history_breaks", history.broken);
    board_rows(w, g);
    const auto in_league = league ? league->games.find(n) : decltype(league->games.end()) {};
    if (league && in_league != league->games.end()) {
        w.open_object("league");
        w.text("game", in_league->second.id);
        w.text("home", in_league->second.home);
        w.text("other_board", in_league->second.other_board);
        if (!in_league->second.ended_by.empty()) w.text("ended_by", in_league->second.ended_by);
        w.close_object();
    }
    w.close_object();
}

const char* const k_chain_names[4] = {"message from red", "message from black", "reminder of red",
                                      "reminder of black"};

void note(Writer& w, int n, const NoteRecord& m) {
    const bool known = m.chain_index >= 0 && m.chain_index < 4;
    w.open_object({});
    w.number("record", n);
    w.number("game_record", m.game_record);
    w.text("chain", known ? k_chain_names[m.chain_index] : "unknown");
    w.time("written", m.stamp_time);
    field(w, "text", m.text, sizeof m.text);
    w.close_object();
}

// The dump's sections after the settings: the records of one type each,
// in record order.
struct Section {
    const char* name;
    int type;
};
constexpr Section k_sections[] = {
    {"players", type_player}, {"challenges", type_challenge}, {"games", type_game}, {"notes", type_note}};

void section_item(Writer& w, const DataImage& image, const PlayerNames& names, int type, int n,
                  const LeagueView* league) {
    switch (type) {
    case type_player: return player(w, n, image.record<PlayerRecord>(n));
    case type_challenge: return challenge(w, n, image.record<ChallengeRecord>(n));
    case type_game: return game(w, image, names, n, image.record<GameRecord>(n), league);
    default: return note(w, n, image.record<NoteRecord>(n));
    }
}

} // namespace

void write_dump(const DataImage& image, bool json, ToolOutput& output, const LeagueView* league) {
    const PlayerNames names(image);
    TimeText times;
    const std::string top = json ? "  " : "", item_base = json ? "    " : "  ";
    std::string& text = output.out; // each part written straight into what is printed
    if (json) text += "{\n  ";
    {
        Writer w(json, text, top, times);
        settings(w, image.header(), image);
    }
    output.appended();
    const std::vector<std::int16_t> types = record_types(image);
    for (const Section& section : k_sections) {
        bool any = false;
        for (int n = 1; n < image.count(); ++n) {
            if (types[static_cast<std::size_t>(n)] != section.type) continue;
            if (json) text += any ? ",\n    " : format(",\n  \"%s\": [\n    ", section.name);
            else if (!any) text += std::string(section.name) + "\n";
            Writer w(json, text, item_base, times);
            section_item(w, image, names, section.type, n, league);
            output.appended();
            any = true;
        }
        if (json) output.put(any ? "\n  ]" : format(",\n  \"%s\": []", section.name));
        else if (!any) output.put(std::string(section.name) + ": none\n");
    }
    if (league && !league->league.empty()) {
        if (json) text += ",\n  ";
        Writer w(json, text, top, times);
        w.open_object("league");
        w.text("name", league->league);
        w.text("board", league->board);
        w.open_list("players", league->players.empty());
        for (const LeaguePlayerView& p : league->players) {
            w.open_object({});
            w.text("player", p.player);
            w.text("board", p.board);
            w.text("address", p.address);
            w.number("won", p.won);
            w.number("lost", p.lost);
            w.number("drawn", p.drawn);
            w.number("rating", std::llround(p.rating));
            w.close_object();
        }
        w.close_list();
        w.close_object();
        output.appended();
    }
    if (json) output.put("\n}\n");
}

} // namespace quorvel::tools
