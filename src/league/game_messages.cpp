// The messages of league games on the open data file.
#include "league/game_messages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "game/game_record.h"
#include "game/note_actions.h"
#include "league/ledger.h"

namespace quorvel::league {

namespace {

using Json = nlohmann::json;

constexpr std::size_t k_read_batch = 10; // messages a report of them read: well within an action's limit

struct Note {
    int record = 0;
    std::string text;
    int previous = 0; // the note before it in its chain, 0 for the first
};

std::vector<Note> chain_notes(datafile::Store& store, int head) {
    std::vector<Note> notes;
    NoteRecord note {};
    for (int n = head, previous = 0; n != 0 && notes.size() < k_highest_record && game::read_note(store, n, note);
         previous = n, n = note.next_note)
        notes.push_back({n, std::string(note.text, strnlen(note.text, k_note_length)), previous});
    return notes;
}

bool holds(const Note& note, const Message& message) { return note.record == message.note && note.text == message.text; }

// The game's two chains of messages here: this board's player's, and the
// one of his opponent's waiting for him.
struct Chains {
    int own = -1;
    int theirs = -1;
};

Chains chains_of(DataSide& side, const LeagueGame& game, const GameRecord& record) {
    const RosterEntry* remote = roster_entry(side.ledger, game.remote_player);
    if (!remote) return {};
    if (game::side_of(record, remote->user_number) == game::Side::red)
        return {game::k_messages_from_black, game::k_messages_from_red};
    return {game::k_messages_from_red, game::k_messages_from_black};
}

// Takes the message's note out of the chain; false when it is not there.
bool remove_from_chain(DataSide& side, GameRecord& record, int chain, const Message& message) {
    for (const Note& note : chain_notes(side.store, record.note_chains[chain]))
        if (holds(note, message)) {
            game::remove_note(side.store, record, note.record, note.previous);
            return true;
        }
    return false;
}

void send(DataSide& side, LeagueGame& game, const Json& text) {
    queue_game_action(side, game, game.id + k_message_suffix, ++game.messages_out, text.dump(), "");
}

void take_up_own(DataSide& side, LeagueGame& game, const std::vector<Note>& own) {
    std::vector<bool> known(own.size(), false);
    std::vector<Message> kept;
    for (const Message& message : game.sent) {
        std::size_t i = 0; // a message of an older ledger (note 0) is the first note not yet known
        while (i < own.size() && (known[i] || !(message.note == 0 || holds(own[i], message)))) ++i;
        if (i == own.size()) {
            send(side, game, {{"kind", "unsend"}, {"message", message.place}});
            continue;
        }
        known[i] = true;
        kept.push_back({message.place, own[i].record, own[i].text});
    }
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (known[i]) continue;
        send(side, game, {{"kind", "message"}, {"text", own[i].text}});
        kept.push_back({game.messages_out, own[i].record, own[i].text});
    }
    game.sent = kept;
}

void take_up_waiting(DataSide& side, LeagueGame& game, const std::vector<Note>& waiting) {
    std::vector<bool> known(waiting.size(), false);
    std::vector<Message> kept;
    Json read = Json::array();
    // An older ledger's mark: the notes waiting were the last messages applied.
    const bool older = !game.received.empty() && game.received.front().place == 0;
    for (const Message& message : game.received) {
        if (message.place == 0) continue;
        std::size_t i = 0;
        while (i < waiting.size() && (known[i] || !holds(waiting[i], message))) ++i;
        if (i < waiting.size()) {
            known[i] = true;
            kept.push_back(message);
            continue;
        }
        read.push_back(Json::array({message.place, message.text}));
        if (read.size() == k_read_batch) {
            send(side, game, {{"kind", "read"}, {"messages", read}});
            read = Json::array();
        }
    }
    if (!read.empty()) send(side, game, {{"kind", "read"}, {"messages", read}});
    // Notes that the ledger does not know: those of an older ledger, or
    // what a round killed before its ledger stood applied (its packets come
    // again and find their places taken).
    std::int64_t place = game.messages_in;
    if (older) place -= static_cast<std::int64_t>(std::count(known.begin(), known.end(), false));
    for (std::size_t i = 0; i < waiting.size(); ++i)
        if (!known[i]) kept.push_back({++place, waiting[i].record, waiting[i].text});
    game.messages_in = static_cast<int>(std::max<std::int64_t>(game.messages_in, place));
    game.received = kept;
}

} // namespace

void take_up_messages(DataSide& side, LeagueGame& game, const GameRecord& record) {
    const Chains chains = chains_of(side, game, record);
    if (chains.own < 0) return;
    take_up_own(side, game, chain_notes(side.store, record.note_chains[chains.own]));
    take_up_waiting(side, game, chain_notes(side.store, record.note_chains[chains.theirs]));
}

Applied apply_message_action(DataSide& side, const Action& action) {
    const Json text = Json::parse(action.text, nullptr, false);
    const std::string id = action.game.substr(0, action.game.size() - std::strlen(k_message_suffix));
    LeagueGame* game = league_game(side.ledger, id);
    GameRecord record {};
    if (!game || !read_game_of(side.store, *game, record)) return Applied::applied; // the game has gone: its messages with it
    const Chains chains = chains_of(side, *game, record);
    if (action.place <= game->messages_in || chains.own < 0 || !text.is_object()) return Applied::applied;
    game->messages_in = static_cast<int>(action.place);
    const std::string kind = text.value("kind", "");
    if (kind == "message") {
        const std::string line = text.value("text", "").substr(0, k_note_length);
        game->received.push_back({action.place, game::add_note(side.store, record, chains.theirs, line), line});
    }
    if (kind == "unsend") { // one read already is reported read, or has been
        const std::int64_t place = text.value("message", std::int64_t {0});
        for (auto message = game->received.begin(); message != game->received.end(); ++message)
            if (message->place == place && remove_from_chain(side, record, chains.theirs, *message)) {
                game->received.erase(message);
                break;
            }
    }
    if (kind == "read") {
        for (const Json& read : text.value("messages", Json::array())) {
            if (!read.is_array() || read.size() != 2 || !read[0].is_number_integer() || !read[1].is_string()) continue;
            const std::int64_t place = read[0].get<std::int64_t>();
            bool taken_back = true;
            for (auto message = game->sent.begin(); message != game->sent.end(); ++message)
                if (message->place == place) {
                    taken_back = !remove_from_chain(side, record, chains.own, *message);
                    game->sent.erase(message);
                    break;
                }
            if (taken_back)
                side.ledger.tidings[game->local_player].push_back(
                    format("Your message \"%s\" to %s had been read before you took it back.",
                           read[1].get<std::string>().c_str(), game->remote_player.c_str()));
        }
    }
    return Applied::applied;
}

} // namespace quorvel::league
