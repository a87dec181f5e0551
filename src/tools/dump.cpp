// Building the dump from the records as they stand, damage included: each
// record type is read in record order, so nothing depends on the lists.
#include "tools/dump.h"

#include <algorithm>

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

using nlohmann::ordered_json;

namespace {

ordered_json time_value(StoredTime time) {
    const std::string text = local_time_text(time, "%Y-%m-%d %H:%M:%S", "");
    if (time == 0 || text.empty()) return nullptr;
    return text;
}

std::string text_value(const char* field, std::size_t size) { return utf8_of(field_text(field, size)); }

ordered_json player_ref(const PlayerNames& names, int user_number) {
    const std::string& name = names(user_number);
    return {{"user_number", user_number}, {"name", name.empty() ? ordered_json(nullptr) : ordered_json(utf8_of(name))}};
}

ordered_json settings(const HeaderRecord& h, const DataImage& image) {
    return {{"file_version", h.file_version},
            {"records", image.count()},
            {"created", time_value(h.stamp_time)},
            {"daily_minutes", h.daily_minutes},
            {"idle_minutes", h.idle_minutes},
            {"max_games", h.max_games},
            {"keep_days", h.keep_days},
            {"comm_base", h.comm_base},
            {"comm_irq", h.comm_irq},
            {"upgrade_pending", h.upgrade_pending}};
}

ordered_json player(int n, const PlayerRecord& p) {
    ordered_json slots = ordered_json::array();
    for (int s = 0; s < k_slot_count; ++s) {
        const std::uint16_t slot = p.slots[s];
        if (slot == 0) continue;
        if (slot & k_challenge_mark)
            slots.push_back({{"slot", s + 1}, {"challenge_record", slot & ~k_challenge_mark}});
        else
            slots.push_back({{"slot", s + 1}, {"game_record", slot}});
    }
    ordered_json doc = ordered_json::object();
    doc["record"] = n;
    doc["user_number"] = p.user_number;
    doc["name"] = text_value(p.name, sizeof p.name);
    doc["last_on"] = time_value(p.last_on);
    doc["games_won"] = p.games_won;
    doc["games_lost"] = p.games_lost;
    doc["games_drawn"] = p.games_drawn;
    doc["minutes_today"] = p.minutes_today;
    doc["show_captured"] = (p.option_bits & k_show_captured) != 0;
    doc["refuses_challenges"] = (p.option_bits & k_refuses_challenges) != 0;
    doc["black_and_white"] = (p.option_bits & k_black_and_white) != 0;
    doc["blink_delay"] = p.blink_delay;
    doc["piece_chars"] = text_value(p.piece_chars, sizeof p.piece_chars);
    doc["team_identifiers"] = text_value(p.team_identifiers, sizeof p.team_identifiers);
    doc["slots"] = std::move(slots);
    // The house player's level is kept in its blink_delay.
    if (house::is_house(p)) doc["house_level"] = house::level_of(p);
    return doc;
}

const char* colour_text(char choice) {
    switch (choice) {
    case 'a': return "the challenger plays black";
    case 'b': return "the challenger plays red";
    case 'c': return "a coin toss";
    default: return "unknown";
    }
}

ordered_json challenge(int n, const ChallengeRecord& c) {
    const char* answer = c.answer == game::k_accepted ? "accepted"
                         : c.answer == game::k_refused ? "rejected"
                         : c.answer == 0               ? "open"
                                                       : "unknown";
    return {{"record", n},
            {"challenger", {{"user_number", c.challenger}, {"name", text_value(c.challenger_name, sizeof c.challenger_name)}}},
            {"challengee", {{"user_number", c.challengee}, {"name", text_value(c.challengee_name, sizeof c.challengee_name)}}},
            {"colours", colour_text(c.colour_choice)},
            {"answer", answer},
            // The door stamps a challenge again when it is answered, so only
            // an open one still holds the time it was issued.
            {"issued", c.answer == 0 ? time_value(c.stamp_time) : nullptr},
            {"answered", c.answer == 0 ? nullptr : time_value(c.answer_time)},
            {"game_record", c.game_record}};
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
ordered_json board_rows(const GameRecord& g) {
    ordered_json rows = ordered_json::array();
    for (int row = 0; row < 8; ++row) {
        std::string text;
        for (int column = 0; column < 8; ++column) {
            const int s = row * 8 + column;
            switch (g.board[s]) {
            case checkers::k_empty: text += checkers::square_number(s) ? '.' : ' '; break;
            case checkers::k_black_man: text += 'b'; break;
            case checkers::k_black_king: text += 'B'; break;
            case checkers::k_red_man: text += 'r'; break;
            case checkers::k_red_king: text += 'R'; break;
            default: text += '?'; break;
            }
        }
        rows.push_back(text);
    }
    return rows;
}

ordered_json game(const DataImage& image, const PlayerNames& names, int n, const GameRecord& g) {
    const GameHistory history = game_history(image, g);
    ordered_json moves = ordered_json::array();
    for (const MoveEntry& move : history.moves) moves.push_back(checkers::move_notation(move));
    ordered_json doc = ordered_json::object();
    doc["record"] = n;
    doc["number"] = g.game_number;
    doc["red"] = player_ref(names, g.red_number);
    doc["black"] = player_ref(names, g.black_number);
    doc["to_move"] = g.to_move == game::k_black_to_move ? "black" : g.to_move == game::k_red_to_move ? "red" : "unknown";
    doc["result"] = result_text(g.result);
    doc["pdn_result"] = pdn_result(g.result);
    doc["closed"] = g.closed != 0;
    doc["draw_offer"] = draw_text(g.draw_state);
    doc["started"] = time_value(g.started_time);
    doc["last_move"] = time_value(g.stamp_time);
    doc["ended"] = time_value(g.ended_time);
    doc["move_count"] = g.move_count;
    doc["moves"] = std::move(moves);
    if (!history.broken.empty()) doc["history_breaks"] = history.broken;
    doc["board"] = board_rows(g);
    return doc;
}

const char* const k_chain_names[4] = {"message from red", "message from black", "reminder of red",
                                      "reminder of black"};

ordered_json note(int n, const NoteRecord& m) {
    const bool known = m.chain_index >= 0 && m.chain_index < 4;
    return {{"record", n},
            {"game_record", m.game_record},
            {"chain", known ? k_chain_names[m.chain_index] : "unknown"},
            {"written", time_value(m.stamp_time)},
            {"text", text_value(m.text, sizeof m.text)}};
}

std::string scalar(const ordered_json& value) {
    if (value.is_null()) return "-";
    if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
    if (value.is_string()) return datafile::log_quoted(value.get_ref<const std::string&>());
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return value.dump();
}

bool all_scalars(const ordered_json& array) {
    for (const auto& item : array)
        if (item.is_structured()) return false;
    return true;
}

void render(const ordered_json& value, const std::string& indent, std::string& out);

// One member of an object (or, labelled "-", an element of an array).
void render_item(const std::string& label, const ordered_json& v, const std::string& indent, std::string& out) {
    out += indent;
    out += label;
    if (v.is_array() && all_scalars(v)) {
        out += ": ";
        if (v.empty()) out += "none";
        for (auto element = v.begin(); element != v.end(); ++element) {
            if (element != v.begin()) out += ' ';
            out += scalar(*element);
        }
        out += '\n';
    } else if (v.is_structured()) {
        out += v.empty() ? ": none\n" : "\n";
        render(v, indent + "  ", out);
    } else {
        out += ": ";
        out += scalar(v);
        out += '\n';
    }
}

void render(const ordered_json& value, const std::string& indent, std::string& out) {
    for (auto item = value.begin(); item != value.end(); ++item)
        render_item(value.is_object() ? item.key() : "-", item.value(), indent, out);
}

// A value as JSON, indented by two a level, its lines after the first
// `indent` further in: as it stands inside the whole document.
std::string json_at(const ordered_json& value, const std::string& indent) {
    const std::string text = value.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    std::string placed;
    placed.reserve(text.size() + text.size() / 4);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t line_end = std::min(text.find('\n', at), text.size() - 1) + 1;
        placed.append(text, at, line_end - at);
        if (text[line_end - 1] == '\n') placed += indent;
        at = line_end;
    }
    return placed;
}

// The dump's sections after the settings: the records of one type each,
// in record order.
struct Section {
    const char* name;
    int type;
};
constexpr Section k_sections[] = {
    {"players", type_player}, {"challenges", type_challenge}, {"games", type_game}, {"notes", type_note}};

ordered_json section_item(const DataImage& image, const PlayerNames& names, int type, int n) {
    switch (type) {
    case type_player: return player(n, image.record<PlayerRecord>(n));
    case type_challenge: return challenge(n, image.record<ChallengeRecord>(n));
    case type_game: return game(image, names, n, image.record<GameRecord>(n));
    default: return note(n, image.record<NoteRecord>(n));
    }
}

} // namespace

void write_dump(const DataImage& image, bool json, ToolOutput& output) {
    const PlayerNames names(image);
    const ordered_json header = settings(image.header(), image);
    std::string text;
    if (json) {
        output.put("{\n  \"settings\": " + json_at(header, "  "));
    } else {
        render_item("settings", header, "", text);
        output.put(text);
    }
    for (const Section& section : k_sections) {
        bool any = false;
        for (int n = 1; n < image.count(); ++n) {
            if (image.type_of(n) != section.type) continue;
            const ordered_json item = section_item(image, names, section.type, n);
            text.clear();
            if (json) {
                text = any ? ",\n    " : format(",\n  \"%s\": [\n    ", section.name);
                text += json_at(item, "    ");
            } else {
                if (!any) text = std::string(section.name) + "\n";
                render_item("-", item, "  ", text);
            }
            output.put(text);
            any = true;
        }
        if (json) output.put(any ? "\n  ]" : format(",\n  \"%s\": []", section.name));
        else if (!any) output.put(std::string(section.name) + ": none\n");
    }
    if (json) output.put("\n}\n");
}

} // namespace quorvel::tools
