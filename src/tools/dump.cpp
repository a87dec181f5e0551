// Building the dump from the records as they stand, damage included: each
// record type is read in record order, so nothing depends on the lists.
#include "tools/dump.h"

#include "core/format.h"
#include "datafile/activity_log.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/notation.h"
#include "tools/cp437_text.h"
#include "tools/pdn.h"

namespace quorvel::tools {

using nlohmann::ordered_json;

namespace {

ordered_json time_value(StoredTime time) {
    const std::string text = local_time_text(time, "%Y-%m-%d %H:%M:%S", "");
    if (time == 0 || text.empty()) return nullptr;
    return text;
}

std::string text_value(const char* field, std::size_t size) { return utf8_of(field_text(field, size)); }

ordered_json player_ref(const DataImage& image, int user_number) {
    const std::string name = player_name(image, user_number);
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
    return {{"record", n},
            {"user_number", p.user_number},
            {"name", text_value(p.name, sizeof p.name)},
            {"last_on", time_value(p.last_on)},
            {"games_won", p.games_won},
            {"games_lost", p.games_lost},
            {"games_drawn", p.games_drawn},
            {"minutes_today", p.minutes_today},
            {"show_captured", (p.option_bits & k_show_captured) != 0},
            {"refuses_challenges", (p.option_bits & k_refuses_challenges) != 0},
            {"black_and_white", (p.option_bits & k_black_and_white) != 0},
            {"blink_delay", p.blink_delay},
            {"piece_chars", text_value(p.piece_chars, sizeof p.piece_chars)},
            {"team_identifiers", text_value(p.team_identifiers, sizeof p.team_identifiers)},
            {"slots", slots}};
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

ordered_json game(const DataImage& image, int n, const GameRecord& g) {
    const GameHistory history = game_history(image, g);
    ordered_json moves = ordered_json::array();
    for (const MoveEntry& move : history.moves) moves.push_back(checkers::move_notation(move));
    ordered_json doc = {{"record", n},
                        {"number", g.game_number},
                        {"red", player_ref(image, g.red_number)},
                        {"black", player_ref(image, g.black_number)},
                        {"to_move", g.to_move == game::k_black_to_move ? "black"
                                    : g.to_move == game::k_red_to_move ? "red"
                                                                       : "unknown"},
                        {"result", result_text(g.result)},
                        {"pdn_result", pdn_result(g.result)},
                        {"closed", g.closed != 0},
                        {"draw_offer", draw_text(g.draw_state)},
                        {"started", time_value(g.started_time)},
                        {"last_move", time_value(g.stamp_time)},
                        {"ended", time_value(g.ended_time)},
                        {"move_count", g.move_count},
                        {"moves", moves}};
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
    if (value.is_string()) return datafile::log_quoted(value.get<std::string>());
    return value.dump();
}

bool all_scalars(const ordered_json& array) {
    for (const auto& item : array)
        if (item.is_structured()) return false;
    return true;
}

void render(const ordered_json& value, const std::string& indent, std::string& out) {
    for (auto item = value.begin(); item != value.end(); ++item) {
        const std::string label = value.is_object() ? item.key() : "-";
        const ordered_json& v = item.value();
        if (v.is_array() && all_scalars(v)) {
            std::string line;
            for (const auto& element : v) line += (line.empty() ? "" : " ") + scalar(element);
            out += indent + label + ": " + (v.empty() ? "none" : line) + "\n";
        } else if (v.is_structured()) {
            out += indent + label + (v.empty() ? ": none" : "") + "\n";
            render(v, indent + "  ", out);
        } else {
            out += indent + label + ": " + scalar(v) + "\n";
        }
    }
}

} // namespace

ordered_json dump_document(const DataImage& image) {
    ordered_json doc;
    doc["settings"] = settings(image.header(), image);
    ordered_json players = ordered_json::array(), challenges = ordered_json::array(), games = ordered_json::array(),
                 notes = ordered_json::array();
    for (int n = 1; n < image.count(); ++n) {
        switch (image.type_of(n)) {
        case type_player: players.push_back(player(n, image.record<PlayerRecord>(n))); break;
        case type_challenge: challenges.push_back(challenge(n, image.record<ChallengeRecord>(n))); break;
        case type_game: games.push_back(game(image, n, image.record<GameRecord>(n))); break;
        case type_note: notes.push_back(note(n, image.record<NoteRecord>(n))); break;
        default: break;
        }
    }
    doc["players"] = players;
    doc["challenges"] = challenges;
    doc["games"] = games;
    doc["notes"] = notes;
    return doc;
}

std::string json_text(const ordered_json& document) {
    return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string plain_text(const ordered_json& document) {
    std::string out;
    render(document, "", out);
    return out;
}

} // namespace quorvel::tools
