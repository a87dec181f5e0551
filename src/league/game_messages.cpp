// The messages of league games on the open data file.
#include "league/game_messages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>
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

// The game's chains here: this board's player's messages, his opponent's
// waiting for him, and what applied actions changed (his opponent's
// reminders, which are kept on the other board).
struct Chains {
    int own = -1;
    int theirs = -1;
    int done = -1;
};

Chains chains_of(DataSide& side, const LeagueGame& game, const GameRecord& record) {
    const RosterEntry* remote = roster_entry(side.ledger, game.remote_player);
    if (!remote) return {};
    if (game::side_of(record, remote->user_number) == game::Side::red)
        return {game::k_messages_from_black, game::k_messages_from_red, game::k_reminders_of_red};
    return {game::k_messages_from_red, game::k_messages_from_black, game::k_reminders_of_black};
}

// What an applied action changed here: its place, its kind ('m', 'u', 'r')
// and its numbers, as game_messages.h shows them.
struct Done {
    int record = 0;
    std::int64_t place = 0;
    char kind = 0;
    std::vector<std::int64_t> numbers;
};

std::vector<Done> read_done(datafile::Store& store, int head) {
    std::vector<Done> done;
    for (const Note& note : chain_notes(store, head)) {
        std::istringstream in(note.text);
        Done d;
        d.record = note.record;
        in >> d.place >> d.kind;
        for (std::int64_t n = 0; in >> n;) d.numbers.push_back(n);
        if (d.place > 0) done.push_back(d);
    }
    return done;
}

// The numbers that the applied action at `place` of `kind` recorded; false
// when none did.
bool done_at(const std::vector<Done>& done, std::int64_t place, char kind, std::vector<std::int64_t>& numbers) {
    bool found = false;
    for (const Done& d : done)
        if (d.place == place && d.kind == kind) {
            numbers.insert(numbers.end(), d.numbers.begin(), d.numbers.end());
            found = true;
        }
    return found;
}

bool done_with(const std::vector<Done>& done, char kind, std::int64_t number) {
    for (const Done& d : done)
        if (d.kind == kind && std::find(d.numbers.begin(), d.numbers.end(), number) != d.numbers.end()) return true;
    return false;
}

// The changes past what the ledger has applied: a round whose ledger was
// lost made them, and its actions come again.
std::vector<Done> lost_by_ledger(const std::vector<Done>& done, const LeagueGame& game) {
    std::vector<Done> lost;
    for (const Done& d : done)
        if (d.place > game.messages_in) lost.push_back(d);
    return lost;
}

// Notes what the action at `place` changed, in as many notes as its
// numbers need; the notes of those the ledger stood with go first.
void note_done(DataSide& side, const LeagueGame& game, GameRecord& record, int chain, std::int64_t place, char kind,
               const std::vector<std::int64_t>& numbers) {
    const auto stood = side.messages_stood.find(game.id);
    for (const Done& d : read_done(side.store, record.note_chains[chain])) {
        if (stood == side.messages_stood.end() || d.place > stood->second) continue;
        for (const Note& note : chain_notes(side.store, record.note_chains[chain]))
            if (note.record == d.record) game::remove_note(side.store, record, note.record, note.previous);
    }
    const std::string start = std::to_string(place) + " " + kind;
    std::string line = start;
    for (std::int64_t n : numbers) {
        const std::string word = " " + std::to_string(n);
        if (line.size() + word.size() > k_note_length) {
            game::add_note(side.store, record, chain, line);
            line = start;
        }
        line += word;
    }
    game::add_note(side.store, record, chain, line);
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
    game.messages_going.push_back({++game.messages_out, true, text.dump(), ""});
    queue_game_action(side, game, game.id + k_message_suffix, game.messages_out, text.dump(), "");
}

void take_up_own(DataSide& side, LeagueGame& game, const std::vector<Note>& own, const std::vector<Done>& lost) {
    std::vector<bool> known(own.size(), false);
    std::vector<Message> kept;
    for (const Message& message : game.sent) {
        std::size_t i = 0; // a message of an older ledger (note 0) is the first note not yet known
        while (i < own.size() && (known[i] || !(message.note == 0 || holds(own[i], message)))) ++i;
        if (i == own.size() && done_with(lost, 'r', message.place)) { // read: its report lets it go again
            kept.push_back(message);
            continue;
        }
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

void send_read(DataSide& side, LeagueGame& game, const std::vector<std::pair<std::int64_t, std::string>>& read) {
    for (std::size_t from = 0; from < read.size(); from += k_read_batch) {
        Json batch = Json::array();
        for (std::size_t i = from; i < read.size() && i < from + k_read_batch; ++i)
            batch.push_back(Json::array({read[i].first, read[i].second}));
        send(side, game, {{"kind", "read"}, {"messages", batch}});
    }
}

void take_up_waiting(DataSide& side, LeagueGame& game, const std::vector<Note>& waiting, const std::vector<Done>& lost) {
    std::vector<bool> known(waiting.size(), false);
    std::vector<Message> kept;
    std::vector<std::pair<std::int64_t, std::string>> read;
    // An older ledger's mark: the notes waiting were the last messages
    // applied, and those before them have been read.
    const bool older = !game.received.empty() && game.received.front().place == 0;
    for (const Message& message : game.received) {
        if (message.place == 0) continue;
        std::size_t i = 0;
        while (i < waiting.size() && (known[i] || !holds(waiting[i], message))) ++i;
        if (i < waiting.size()) known[i] = true;
        if (i < waiting.size() || done_with(lost, 'u', message.place)) { // unsent: the unsend takes it out again
            kept.push_back(message);
            continue;
        }
        read.push_back({message.place, message.text});
    }
    for (std::size_t i = 0; i < waiting.size(); ++i) // the messages that a round whose ledger was lost applied
        if (!known[i] && done_with(lost, 'm', waiting[i].record)) known[i] = true;
    // Notes that the ledger does not know: those of an older ledger, or of a
    // round killed before its ledger stood that noted nothing.
    std::int64_t place = game.messages_in;
    if (older) {
        place -= static_cast<std::int64_t>(std::count(known.begin(), known.end(), false));
        for (std::int64_t p = 1; p <= place; ++p) read.push_back({p, ""});
    }
    send_read(side, game, read);
    for (std::size_t i = 0; i < waiting.size(); ++i)
        if (!known[i]) kept.push_back({++place, waiting[i].record, waiting[i].text});
    game.messages_in = static_cast<int>(std::max<std::int64_t>(game.messages_in, place));
    game.received = kept;
}

} // namespace

void take_up_messages(DataSide& side, LeagueGame& game, const GameRecord& record) {
    const Chains chains = chains_of(side, game, record);
    if (chains.own < 0) return;
    side.messages_stood[game.id] = game.messages_in;
    const std::vector<Done> lost = lost_by_ledger(read_done(side.store, record.note_chains[chains.done]), game);
    take_up_own(side, game, chain_notes(side.store, record.note_chains[chains.own]), lost);
    take_up_waiting(side, game, chain_notes(side.store, record.note_chains[chains.theirs]), lost);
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
    // What the action changed here when a round whose ledger was lost applied it.
    const std::vector<Done> done = read_done(side.store, record.note_chains[chains.done]);
    std::vector<std::int64_t> numbers;
    if (kind == "message") {
        const std::string line = text.value("text", "").substr(0, k_note_length);
        if (done_at(done, action.place, 'm', numbers) && !numbers.empty()) {
            game->received.push_back({action.place, static_cast<int>(numbers.front()), line});
        } else {
            const int note = game::add_note(side.store, record, chains.theirs, line);
            game->received.push_back({action.place, note, line});
            note_done(side, *game, record, chains.done, action.place, 'm', {note});
        }
    }
    if (kind == "unsend") { // one read already is reported read, or has been
        const std::int64_t place = text.value("message", std::int64_t {0});
        const bool applied = done_at(done, action.place, 'u', numbers);
        for (auto message = game->received.begin(); message != game->received.end(); ++message) {
            if (message->place != place) continue;
            if (applied || remove_from_chain(side, record, chains.theirs, *message)) {
                if (!applied) note_done(side, *game, record, chains.done, action.place, 'u', {place});
                game->received.erase(message);
            }
            break;
        }
    }
    if (kind == "read") {
        const bool applied = done_at(done, action.place, 'r', numbers);
        std::vector<std::int64_t> let_go;
        for (const Json& read : text.value("messages", Json::array())) {
            if (!read.is_array() || read.size() != 2 || !read[0].is_number_integer() || !read[1].is_string()) continue;
            const std::int64_t place = read[0].get<std::int64_t>();
            bool taken_back = true;
            for (auto message = game->sent.begin(); message != game->sent.end(); ++message)
                if (message->place == place) {
                    taken_back = applied ? std::find(numbers.begin(), numbers.end(), place) == numbers.end()
                                         : !remove_from_chain(side, record, chains.own, *message);
                    if (!applied && !taken_back) let_go.push_back(place);
                    game->sent.erase(message);
                    break;
                }
            const std::string words = read[1].get<std::string>();
            if (taken_back)
                side.ledger.tidings[game->local_player].push_back(
                    words.empty() ? format("Your message to %s had been read before you took it back.",
                                           game->remote_player.c_str())
                                  : format("Your message \"%s\" to %s had been read before you took it back.",
                                           words.c_str(), game->remote_player.c_str()));
        }
        if (!let_go.empty()) note_done(side, *game, record, chains.done, action.place, 'r', let_go);
    }
    return Applied::applied;
}

} // namespace quorvel::league
