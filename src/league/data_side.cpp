// The game side on the data file: what each action's text is, how an
// action of another board is made here, and how this board's actions are
// taken up from the data file.
//
// An action's text is one JSON object; "kind" says what it is:
//   {"kind":"roster","players":[["Ann@ALPHA","21:1/101@league",3,1,0,1516.0],...]}
//   {"kind":"challenge","from":"Ann@ALPHA","to":"Bob@BETA","colour":"c","rating":1516.0}   place 1
//   {"kind":"retract"}  {"kind":"answer","accept":true,"toss":"b","rating":1484.0}
//   {"kind":"move","move":"11-15"}
//   {"kind":"draw","what":"offer"|"withdraw"|"accept"|"decline"}
//   {"kind":"resign"}  {"kind":"end","why":"abandoned"|"stopped: ..."|"left"}
//   {"kind":"message","text":"..."} and the others of league/game_messages.h, under game id + "/m"
// Each action of a game but the challenge carries "seen": how many of the
// other board's actions of the game its maker had seen.
#include "league/data_side.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>

#include "core/format.h"
#include "datafile/journal.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/challenge_actions.h"
#include "game/game_end_actions.h"
#include "game/game_record.h"
#include "game/move_action.h"
#include "game/move_chain.h"
#include "game/notation.h"
#include "game/note_actions.h"
#include "league/game_messages.h"
#include "league/league_records.h"
#include "league/outbox.h"
#include "league/quiet.h"

namespace quorvel::league {

namespace {

using Json = nlohmann::json;

constexpr const char* k_roster_game = "roster";
constexpr std::size_t k_roster_batch = 20; // players a packet, well within an action's limit

// A name may fill its array to the last byte with no NUL after it, so the length is bounded by the
// array's size.
std::string name_in(const PlayerRecord& player) { return std::string(player.name, strnlen(player.name, sizeof player.name)); }

Json parsed(const std::string& text) {
    // The false keeps parse from throwing on bad text. Anything but an object comes back as an
    // empty one, because value() throws on other JSON types; a caller then finds the kind "" and
    // the defaults.
    Json json = Json::parse(text, nullptr, false);
    return json.is_object() ? json : Json::object();
}

std::string kind_of(const Json& json) { return json.value("kind", ""); }

// Two texts are one action when they differ at most in "seen".
bool same_action(const std::string& a, const std::string& b) {
    // The objects are compared as values, so the order of their keys does not matter. The counts
    // may rightly differ: take_up_game logs a move of the other board with a count it reckons
    // itself.
    Json x = parsed(a), y = parsed(b);
    x.erase("seen");
    y.erase("seen");
    return x == y;
}

Board remote_board(const LeagueGame& game) { return {game.remote_address, game.remote_board}; }

// How many of the game's logged actions are this board's (or the other's).
int count_of(const LeagueGame& game, bool local) {
    int count = 0;
    for (const Logged& logged : game.actions) count += logged.local == local;
    return count;
}

// Queues this board's action (`number` as queue_action takes it).
void queue_numbered(DataSide& side, const LeagueGame& game, const std::string& id, const Logged& logged,
                    std::int64_t number) {
    const Action action {side.state.self, remote_board(game), id, logged.place, logged.text, logged.position};
    const std::string fault = queue_action(side.state, action, number);
    if (!fault.empty()) side.state.notes.push_back("League game " + game.id + ": an action cannot go out: " + fault);
}

} // namespace

void queue_game_action(DataSide& side, const LeagueGame& game, const std::string& id, std::int64_t place,
                       const std::string& text, const std::string& position) {
    queue_numbered(side, game, id, {place, true, text, position}, place);
}

bool read_game_of(datafile::Store& store, const LeagueGame& game, GameRecord& record) {
    // 0 is a game that has no record yet. The type and the start time are compared because the
    // number alone does not show that the record is still this game's. On false, `record` may
    // already be filled with something else.
    if (game.game == 0 || game.game >= store.record_count()) return false;
    store.read(game.game, record);
    return record.record_type == type_game && record.started_time == game.started;
}

namespace {

// Logs this board's action at the game's next place and queues it by its
// serial: its place may be one of an action taken back and queued before.
void log_local(DataSide& side, LeagueGame& game, Json text, const std::string& position) {
    // A challenge opens the log, when there is nothing to have seen. On later actions the count
    // lets the home board tell in apply_action whether this one was made before its last actions
    // arrived.
    if (kind_of(text) != "challenge") text["seen"] = count_of(game, false);
    const std::int64_t place = static_cast<std::int64_t>(game.actions.size()) + 1;
    // Serials only grow, while a place can be given twice. Say own actions at places 5 and 6 had
    // serials 5 and 6 and both were taken back for the other board's action at 5: the next own one
    // is again at place 6, but its serial is max(7, 6) = 7, so it is not taken for the one queued
    // before.
    game.handed = std::max(game.handed + 1, place);
    const Logged logged {place, true, text.dump(), position, game.handed};
    game.actions.push_back(logged);
    queue_numbered(side, game, game.id, logged, logged.serial);
}

void tell(DataSide& side, const std::string& player, const std::string& text) {
    side.ledger.tidings[player].push_back(text);
}

// --- players --------------------------------------------------------------

// A local player by name: user number 1 and above, found by his record's name.
bool find_local(datafile::Store& store, const std::string& name, PlayerRecord& found) {
    for (const PlayerRecord& player : store.list<PlayerRecord>(type_player))
        if (player.user_number >= 1 && name_in(player) == name) {
            found = player;
            return true;
        }
    return false;
}

// The remote player's entry, with a record here, made when missing.
RosterEntry& remote_entry(DataSide& side, const std::string& id, const std::string& address) {
    RosterEntry* entry = roster_entry(side.ledger, id);
    if (!entry) {
        // Remote numbers run downwards from -2: an empty roster gives lowest -1 and the new entry
        // -2, a roster down to -4 gives -5. Local players' entries hold positive numbers and
        // cannot lower it.
        int lowest = -1;
        for (const RosterEntry& e : side.ledger.roster) lowest = std::min(lowest, e.user_number);
        side.ledger.roster.push_back({id, address, lowest - 1});
        entry = &side.ledger.roster.back();
        entry->changed = ++side.ledger.roster_clock;
    }
    PlayerRecord record {};
    if (!player_record(side.store, entry->user_number, record)) add_remote_player(side.store, entry->user_number, id);
    return *entry;
}

PlayerRecord remote_record(DataSide& side, const LeagueGame& game) {
    PlayerRecord record {};
    player_record(side.store, remote_entry(side, game.remote_player, game.remote_address).user_number, record);
    return record;
}

int local_number(datafile::Store& store, const LeagueGame& game) {
    PlayerRecord record {};
    return find_local(store, name_of_id(game.local_player), record) ? record.user_number : 0;
}

// A remote player's record shows the figures his board announced.
void show_figures(DataSide& side, const RosterEntry& entry) {
    PlayerRecord record {};
    if (!player_record(side.store, entry.user_number, record)) return;
    record.games_won = static_cast<std::int16_t>(entry.won);
    record.games_lost = static_cast<std::int16_t>(entry.lost);
    record.games_drawn = static_cast<std::int16_t>(entry.drawn);
    side.store.write(record.record_number, record);
}

// A player's league rating as this board knows it.
double rating_of(Ledger& ledger, const std::string& id) {
    const RosterEntry* entry = roster_entry(ledger, id);
    return entry ? entry->rating : RosterEntry {}.rating;
}

void apply_roster(DataSide& side, const Json& players) {
    for (const Json& p : players) {
        // Six fields in the order announce_roster writes them: id, address, won, lost, drawn,
        // rating. An entry of another shape is passed over and the rest still count.
        if (!p.is_array() || p.size() != 6) continue;
        const std::string id = p[0].get<std::string>();
        // This board counts its own players' figures itself, in settle, so news of them from
        // outside is passed over, as is an id without a tag.
        if (tag_of_id(id) == side.state.self.tag || tag_of_id(id).empty()) continue;
        RosterEntry& entry = remote_entry(side, id, p[1].get<std::string>());
        entry.won = p[2].get<int>();
        entry.lost = p[3].get<int>();
        entry.drawn = p[4].get<int>();
        entry.rating = p[5].get<double>();
        // The fresh mark makes the entry news for announce_roster, which on a hub passes it to the
        // other members; on a member the filter there holds it back.
        entry.changed = ++side.ledger.roster_clock;
        show_figures(side, entry);
    }
}

// This board's players join the roster; those whose entry changed since a
// link was told go out on it: a member tells the hub of its own players, the
// hub tells every member of everyone else's.
void announce_roster(DataSide& side) {
    for (const PlayerRecord& record : side.store.list<PlayerRecord>(type_player)) {
        if (record.user_number < 1) continue;
        const std::string id = player_id(name_in(record), side.state.self.tag);
        if (roster_entry(side.ledger, id)) continue;
        side.ledger.roster.push_back({id, side.state.self.address, record.user_number});
        side.ledger.roster.back().changed = ++side.ledger.roster_clock;
    }
    for (const Link& link : side.state.links) {
        // The clock's value when this link was last told, 0 for a new link. With sent at 7 and the
        // clock at 9, the entries changed at 8 or 9 go out. It is a reference, so setting it to
        // the clock at the end is kept in the ledger.
        std::int64_t& sent = side.ledger.roster_sent[link.board.tag];
        if (sent >= side.ledger.roster_clock) continue;
        Json batch = Json::array();
        const auto send = [&] {
            if (batch.empty()) return;
            const Json text {{"kind", "roster"}, {"players", batch}};
            // All links draw on one counter for the roster's places, and it moves on with each
            // batch; queue_again compares it with the state's to see whether a round's news was
            // lost.
            const std::string fault = queue_action(
                side.state, {side.state.self, link.board, k_roster_game, side.ledger.next_roster++, text.dump(), ""});
            if (!fault.empty()) side.state.notes.push_back("The league's roster cannot go out: " + fault);
            batch = Json::array();
        };
        for (const RosterEntry& entry : side.ledger.roster) {
            // A hub passes on everyone's entries except those of the link's own board, which
            // counts them itself; a member sends those with its own tag and no others.
            const std::string tag = tag_of_id(entry.id);
            if (entry.changed <= sent || tag == link.board.tag || (!side.state.hub && tag != side.state.self.tag))
                continue;
            batch.push_back(Json::array({entry.id, entry.address, entry.won, entry.lost, entry.drawn, entry.rating}));
            // 45 entries go as 20, 20 and 5: a full batch leaves at once, and the call after the
            // loop sends the rest, or nothing when the batch is empty.
            if (batch.size() == k_roster_batch) send();
        }
        send();
        sent = side.ledger.roster_clock;
    }
}

// --- the end of a game ------------------------------------------------------

// The game has ended here: the local player's figures and rating. The
// change is reckoned from both ratings as the game began, which both boards
// hold alike, so that it is the opponent's change with the sign turned
// whatever either board heard in between (an end taken back, a late
// roster). The opponent's figures are his board's to announce.
void settle(DataSide& side, LeagueGame& game, const GameRecord& record) {
    game.stage = GameStage::ended;
    game.challenge = 0;
    const game::Side local = game::side_of(record, local_number(side.store, game));
    const game::Side winner = game::winner_of(record.result);
    game.result = record.result == game::k_result_drawn ? "drawn" : winner == local ? "won" : "lost";
    RosterEntry* mine = roster_entry(side.ledger, game.local_player);
    if (!mine) return;
    // A rating of 0 means that none was kept with the game; the roster's present one then stands
    // in for it.
    const double own = game.local_rating > 0 ? game.local_rating : mine->rating;
    const double other = game.remote_rating > 0 ? game.remote_rating : rating_of(side.ledger, game.remote_player);
    const double score = game.result == "won" ? 1 : game.result == "drawn" ? 0.5 : 0;
    // The share of a point expected from the ratings: equal ratings give 0.5, so a win brings 16
    // and a draw 0. At 1500 against 1900 it is 1/11, so a win brings about 29.1 and a loss costs
    // about 2.9.
    const double expected = 1 / (1 + std::pow(10.0, (other - own) / 400));
    game.rating_change = 32 * (score - expected);
    mine->rating += game.rating_change;
    (game.result == "won" ? mine->won : game.result == "drawn" ? mine->drawn : mine->lost) += 1;
    mine->changed = ++side.ledger.roster_clock;
}

// Takes back what settle counted. The opponent's record, whose figures the
// game's end changed here, shows his board's again.
void unsettle(DataSide& side, LeagueGame& game) {
    RosterEntry* mine = roster_entry(side.ledger, game.local_player);
    if (RosterEntry* theirs = roster_entry(side.ledger, game.remote_player)) show_figures(side, *theirs);
    if (!mine || game.result.empty()) return;
    // Takes off the stored change instead of reckoning it again, since either rating may have
    // moved through other games in the meantime.
    mine->rating -= game.rating_change;
    game.rating_change = 0;
    (game.result == "won" ? mine->won : game.result == "drawn" ? mine->drawn : mine->lost) -= 1;
    mine->changed = ++side.ledger.roster_clock;
}

// --- this board's actions, from the data file --------------------------------

void take_up_challenges(DataSide& side) {
    for (const ChallengeRecord& challenge : side.store.list<ChallengeRecord>(type_challenge)) {
        const int n = challenge.record_number;
        if (challenge.challenger < 1 || challenge.challengee > -2 || game::is_answered(challenge)) continue;
        // A challenge already sent belongs to a game at the challenged stage, and must not be sent
        // a second time in the next round.
        bool known = false;
        for (const LeagueGame& game : side.ledger.games)
            known = known || (game.stage == GameStage::challenged && game.challenge == n);
        const RosterEntry* remote = roster_by_number(side.ledger, challenge.challengee);
        PlayerRecord challenger {};
        if (known || !remote || !player_record(side.store, challenge.challenger, challenger)) continue;
        LeagueGame game;
        game.id = side.state.self.tag + "-" + std::to_string(side.ledger.next_game++);
        // The challenged player's board is home: when two actions cross at one place, the home
        // board's stands and the other's is taken back.
        game.home = tag_of_id(remote->id);
        game.remote_board = game.home;
        game.remote_address = remote->address;
        game.local_player = player_id(name_in(challenger), side.state.self.tag);
        game.remote_player = remote->id;
        game.local_challenger = true;
        game.challenge = n;
        game.heard = side.now;
        game.local_rating = rating_of(side.ledger, game.local_player);
        side.ledger.games.push_back(game);
        // Logs on the ledger's copy, not on `game`, from which it was made: the action and its
        // serial must be kept with the ledger.
        log_local(side, side.ledger.games.back(),
                  {{"kind", "challenge"},
                   {"from", game.local_player},
                   {"to", game.remote_player},
                   {"colour", std::string(1, challenge.colour_choice)},
                   {"rating", game.local_rating}},
                  "");
    }
}

void take_up_challenge_stage(DataSide& side, LeagueGame& game) {
    ChallengeRecord challenge {};
    side.store.read(game.challenge, challenge);
    // The record must still be a challenge with this game's remote player on the far side;
    // otherwise the one this game was made for is gone.
    const bool ours = challenge.record_type == type_challenge &&
                      (game.local_challenger ? challenge.challengee : challenge.challenger) ==
                          remote_entry(side, game.remote_player, game.remote_address).user_number;
    if (game.local_challenger) {
        // While a local player's challenge stands, the answer is awaited from the other board.
        // Once it is gone from the data file it counts as withdrawn here, and the retract says so.
        if (ours) return;
        log_local(side, game, {{"kind", "retract"}}, "");
        game.stage = GameStage::ended;
        game.result = "retracted";
        game.challenge = 0;
        return;
    }
    if (!ours || !game::is_answered(challenge)) return;
    PlayerRecord remote = remote_record(side, game);
    if (challenge.answer == game::k_refused) {
        log_local(side, game, {{"kind", "answer"}, {"accept", false}}, "");
        game.stage = GameStage::ended;
        game.result = "refused";
    } else {
        // An accepted challenge names the record of the game it began. The start time is kept
        // beside the number, for read_game_of to compare from now on.
        GameRecord record {};
        side.store.read(challenge.game_record, record);
        game.game = challenge.game_record;
        game.started = record.started_time;
        game.stage = GameStage::running;
        // Fixed now and sent with the answer, as the challenger's was with the challenge, so that
        // settle reckons from the same two ratings on both boards.
        game.local_rating = rating_of(side.ledger, game.local_player);
        log_local(side, game,
                  {{"kind", "answer"},
                   {"accept", true},
                   {"toss", challenge.toss_result ? std::string(1, challenge.toss_result) : ""},
                   {"rating", game.local_rating}},
                  start_position_text());
    }
    game::take_answer(side.store, remote, game.challenge); // the challenger here never visits
    game.challenge = 0;
}

// The draw offer as the log leaves it: 0 none, 1 this board's, 2 the other's.
int logged_offer(const LeagueGame& game) {
    // Any draw action but an offer clears what stood, and other kinds leave it: after an offer and
    // a move the offer still stands, after a withdrawal the result is 0.
    int offer = 0;
    for (const Logged& logged : game.actions) {
        const Json text = parsed(logged.text);
        const std::string kind = kind_of(text);
        if (kind != "draw") continue;
        const std::string what = text.value("what", "");
        offer = what == "offer" ? (logged.local ? 1 : 2) : 0;
    }
    return offer;
}

void take_up_game(DataSide& side, LeagueGame& game) {
    GameRecord record {};
    if (!read_game_of(side.store, game, record)) return;
    const int local = local_number(side.store, game);
    const game::Side mine = game::side_of(record, local);
    if (mine == game::Side::none) return;
    std::int64_t moves = 0;
    for (const Logged& logged : game.actions) moves += kind_of(parsed(logged.text)) == "move";
    const bool moved = record.move_count > moves; // the chain is read only then
    const game::MoveChain chain = moved ? game::read_game_moves(side.store, record) : game::MoveChain {};
    const std::vector<std::string> positions = moved ? positions_after_moves(side.store, record) : std::vector<std::string> {};
    // With 10 moves logged and 12 in the record, i takes 10 and 11, black's and red's next moves.
    // The shorter of the two lists ends the loop, since each move needs its position.
    for (std::size_t i = static_cast<std::size_t>(moves); i < chain.moves.size() && i < positions.size(); ++i) {
        const Json text {{"kind", "move"}, {"move", checkers::move_notation(chain.moves[i])}};
        const game::Side mover = i % 2 == 0 ? game::Side::black : game::Side::red;
        if (mover == mine) {
            log_local(side, game, text, positions[i]);
        } else { // applied by a round that was killed before the ledger stood: its packet comes again
            Json logged = text;
            // For an action of the other board the ones it could have seen are this board's, hence
            // true here where log_local has false. No serial is given, as this board does not
            // queue it.
            logged["seen"] = count_of(game, true);
            game.actions.push_back({static_cast<std::int64_t>(game.actions.size()) + 1, false, logged.dump(), positions[i]});
        }
    }
    const std::int16_t own_offer = mine == game::Side::red ? game::k_red_offers_draw : game::k_black_offers_draw;
    const std::int16_t own_refusal = mine == game::Side::red ? game::k_red_refused_draw : game::k_black_refused_draw;
    // What the log says of the draw offer is set against what the record says: each difference
    // below is a step made here that the other board has to be told.
    const int offer = logged_offer(game);
    const std::string position = position_text(record);
    if (record.result == game::k_result_running) {
        if (record.draw_state == own_offer && offer != 1) log_local(side, game, {{"kind", "draw"}, {"what", "offer"}}, position);
        if (record.draw_state != own_offer && offer == 1) log_local(side, game, {{"kind", "draw"}, {"what", "withdraw"}}, position);
        if (offer == 2 && (record.draw_state == own_refusal || record.draw_state == game::k_no_draw_offer)) {
            log_local(side, game, {{"kind", "draw"}, {"what", "decline"}}, position);
            record.draw_state = game::k_no_draw_offer; // the offerer is told on his board
            side.store.write(record.record_number, record);
        }
    } else {
        // A game won by its last move sends nothing of its own here, as the move is logged above;
        // resigning and accepting a draw leave no move to show them.
        const std::int16_t resigned = mine == game::Side::red ? game::k_result_red_resigned : game::k_result_black_resigned;
        if (record.result == resigned) log_local(side, game, {{"kind", "resign"}}, position);
        if (record.result == game::k_result_drawn && offer == 2)
            log_local(side, game, {{"kind", "draw"}, {"what", "accept"}}, position);
        PlayerRecord remote = remote_record(side, game);
        game::close_ended_game(side.store, record, remote);
    }
    take_up_messages(side, game, record);
    // Comes last because settle sets the ended stage: hand_out then no longer brings the game
    // here, and its result is counted once.
    if (record.result != game::k_result_running) settle(side, game, record);
}

// --- the other board's actions ----------------------------------------------

std::string kind_words(const std::string& text) {
    const Json json = parsed(text);
    const std::string kind = kind_of(json);
    if (kind == "draw") {
        const std::string what = json.value("what", "");
        return what == "offer" ? "draw offer" : what == "withdraw" ? "withdrawal of your draw offer"
               : what == "accept" ? "acceptance of the draw" : "refusal of the draw";
    }
    if (kind == "resign") return "resignation";
    if (kind == "retract") return "withdrawal of the challenge";
    if (kind == "answer") return "answer";
    if (kind == "end") return "end of the game";
    return kind;
}

// This board's actions from `place` on are taken back: the home board's
// action at that place crossed them.
void take_back(DataSide& side, LeagueGame& game, std::int64_t place, const std::string& home_text) {
    GameRecord record {};
    const bool has_record = read_game_of(side.store, game, record);
    const int local = local_number(side.store, game);
    const game::Side mine = game::side_of(record, local);
    const std::int16_t own_offer = mine == game::Side::red ? game::k_red_offers_draw : game::k_black_offers_draw;
    const std::int16_t their_offer = mine == game::Side::red ? game::k_black_offers_draw : game::k_red_offers_draw;
    // Goes from the newest action back to `place`, so that each undo finds the game as that action
    // left it.
    while (static_cast<std::int64_t>(game.actions.size()) >= place) {
        const Logged logged = game.actions.back();
        game.actions.pop_back();
        if (!logged.local) continue;
        const Json text = parsed(logged.text);
        const std::string kind = kind_of(text);
        const std::string what = text.value("what", "");
        if (has_record) {
            if (kind == "move") undo_last_move(side.store, record);
            if (kind == "resign" || (kind == "draw" && what == "accept")) undo_end(side.store, record);
            if (kind == "draw") {
                // Back to the state the action was made from: no offer before an offer, this
                // side's offer before a withdrawal, the other side's before an accept or a
                // decline.
                record.draw_state = what == "offer" ? game::k_no_draw_offer : what == "withdraw" ? own_offer : their_offer;
                side.store.write(record.record_number, record);
            }
        }
        if (kind == "retract") { // the challenge is made again, to be answered
            PlayerRecord challenger {}, challengee = remote_record(side, game);
            if (find_local(side.store, name_of_id(game.local_player), challenger))
                game.challenge = game::issue_challenge(side.store, challenger, challengee, game::k_coin_toss).challenge;
        }
        // unsettle reads game.result, so it has to run before the result is cleared.
        if (game.stage == GameStage::ended) unsettle(side, game);
        game.stage = game.challenge != 0 && game.game == 0 ? GameStage::challenged : GameStage::running;
        game.result.clear();
        const std::string yours = kind_words(logged.text);
        tell(side, game.local_player,
             format("Your %s in the game with %s crossed your opponent's %s and was not recorded.", yours.c_str(),
                    game.remote_player.c_str(), kind_words(home_text).c_str()));
    }
}

// The challenge goes from both players' slots here.
void drop_challenge(DataSide& side, LeagueGame& game) {
    PlayerRecord challenger {};
    if (game.local_challenger) find_local(side.store, name_of_id(game.local_player), challenger);
    else challenger = remote_record(side, game);
    ChallengeRecord challenge {};
    side.store.read(game.challenge, challenge);
    // The record is compared with the challenger first, so that another challenge under this
    // number is left alone. The league game ends in either case.
    if (challenge.record_type == type_challenge && challenge.challenger == challenger.user_number)
        game::retract_challenge(side.store, challenger, game.challenge);
    game.stage = GameStage::ended;
    game.result = "retracted";
    game.challenge = 0;
}

Applied end_here(DataSide& side, LeagueGame& game, const std::string& why) {
    if (game.stage == GameStage::challenged) {
        drop_challenge(side, game);
        tell(side, game.local_player, format("The challenge between you and %s is gone: %s.", game.remote_player.c_str(), why.c_str()));
        return Applied::applied;
    }
    GameRecord record {};
    // A game that has ended here already, or has no record, needs nothing more. It still counts as
    // applied, so an end sent by both boards at once is settled a single time.
    if (!read_game_of(side.store, game, record) || record.result != game::k_result_running) return Applied::applied;
    PlayerRecord remote = remote_record(side, game);
    game::end_game(side.store, record, remote, game::k_result_drawn);
    game.ended_by = why;
    settle(side, game, record);
    tell(side, game.local_player, format("Your game with %s ended drawn: %s.", game.remote_player.c_str(), why.c_str()));
    return Applied::applied;
}

Applied apply_challenge(DataSide& side, const Action& action, const Json& text) {
    LeagueGame game;
    game.id = action.game;
    game.home = side.state.self.tag;
    game.remote_board = action.origin.tag;
    game.remote_address = action.origin.address;
    game.local_player = text.value("to", "");
    game.remote_player = text.value("from", "");
    game.heard = side.now;
    game.remote_rating = text.value("rating", 0.0);
    // A board may challenge for its own players and call on this board's, as the tags in the two
    // ids must show. The check comes before anything is added to the ledger or the data file.
    if (tag_of_id(game.remote_player) != action.origin.tag || tag_of_id(game.local_player) != side.state.self.tag)
        return Applied::refused_illegal;
    game.actions.push_back({1, false, action.text, action.position});
    side.ledger.games.push_back(game);
    LeagueGame& added = side.ledger.games.back();
    PlayerRecord challenger = remote_record(side, added);
    PlayerRecord challengee {};
    if (!find_local(side.store, name_of_id(added.local_player), challengee)) {
        // The refusal goes back as this board's answer, at place 2, while the challenge itself
        // counts as applied, so that its sender is answered and not stopped.
        log_local(side, added, {{"kind", "answer"}, {"accept", false}}, "");
        added.stage = GameStage::ended;
        added.result = "refused";
        return Applied::applied;
    }
    // A round killed after its data file's action stood left the challenge there.
    for (const ChallengeRecord& c : side.store.list<ChallengeRecord>(type_challenge)) {
        const int n = c.record_number;
        bool mapped = false;
        // The game just added has no challenge number yet, so it cannot claim the record itself. A
        // challenge between the same two that no game holds is taken over instead of being issued
        // twice.
        for (const LeagueGame& g : side.ledger.games) mapped = mapped || g.challenge == n;
        if (!mapped && c.challenger == challenger.user_number && c.challengee == challengee.user_number) {
            added.challenge = n;
            return Applied::applied;
        }
    }
    const std::string colour = text.value("colour", "c");
    const game::Issued issued = game::issue_challenge(side.store, challenger, challengee, colour.empty() ? 'c' : colour[0]);
    if (issued.refusal != game::ChallengeRefusal::none) {
        log_local(side, added, {{"kind", "answer"}, {"accept", false}}, "");
        added.stage = GameStage::ended;
        added.result = "refused";
        return Applied::applied;
    }
    added.challenge = issued.challenge;
    return Applied::applied;
}

Applied apply_answer(DataSide& side, LeagueGame& game, const Action& action, const Json& text) {
    if (game.stage != GameStage::challenged || !game.local_challenger) return Applied::refused_illegal;
    ChallengeRecord challenge {};
    side.store.read(game.challenge, challenge);
    PlayerRecord remote = remote_record(side, game);
    if (challenge.record_type != type_challenge || challenge.challengee != remote.user_number)
        return Applied::refused_illegal;
    const bool accept = text.value("accept", false);
    // Passed over when the record already holds the answer; the steps below then just bring the
    // ledger level with the data file.
    if (!game::is_answered(challenge)) {
        const std::string toss = text.value("toss", "");
        game::answer_challenge(side.store, remote, game.challenge, accept, toss.empty() ? 0 : toss[0]);
        side.store.read(game.challenge, challenge);
    }
    if (!accept) {
        game.stage = GameStage::ended;
        game.result = "refused";
        game.challenge = 0;
        return Applied::applied;
    }
    GameRecord record {};
    side.store.read(challenge.game_record, record);
    game.game = challenge.game_record;
    game.started = record.started_time;
    game.stage = GameStage::running;
    game.challenge = 0;
    game.remote_rating = text.value("rating", 0.0);
    // The game has begun here in either case; a position that differs makes apply_action stop it.
    return position_text(record) == action.position ? Applied::applied : Applied::refused_position;
}

Applied apply_move(DataSide& side, LeagueGame& game, const Action& action, const Json& text) {
    GameRecord record {};
    if (!read_game_of(side.store, game, record)) return Applied::refused_illegal;
    MoveEntry move {};
    if (!checkers::parse_move(text.value("move", ""), move)) return Applied::refused_illegal;
    PlayerRecord remote = remote_record(side, game);
    const game::MoveOutcome outcome = game::make_move(side.store, record, remote, move);
    if (outcome != game::MoveOutcome::played && outcome != game::MoveOutcome::won) return Applied::refused_illegal;
    if (outcome == game::MoveOutcome::won) settle(side, game, record);
    return position_text(record) == action.position ? Applied::applied : Applied::refused_position;
}

Applied apply_draw(DataSide& side, LeagueGame& game, const Json& text) {
    GameRecord record {};
    if (!read_game_of(side.store, game, record) || record.result != game::k_result_running) return Applied::refused_illegal;
    PlayerRecord remote = remote_record(side, game);
    const std::string what = text.value("what", "");
    if (what == "offer") return game::offer_draw(side.store, record, remote) == game::EndOutcome::done ? Applied::applied : Applied::refused_illegal;
    if (what == "withdraw") {
        game::withdraw_draw(side.store, record);
        return Applied::applied;
    }
    if (what == "accept" || what == "decline") {
        if (game::answer_draw(side.store, record, remote, what == "accept") != game::EndOutcome::done) return Applied::refused_illegal;
        if (what == "accept") settle(side, game, record);
        return Applied::applied;
    }
    return Applied::refused_illegal;
}

// The game is stopped: it ends drawn here, and the other board is told.
void stop_game(DataSide& side, LeagueGame& game, const std::string& why) {
    end_league_game(side, game, "stopped", why);
    side.state.notes.push_back(format("League game %s (%s against %s) stopped: %s", game.id.c_str(),
                                      game.local_player.c_str(), game.remote_player.c_str(), why.c_str()));
}

Applied apply_action(DataSide& side, const Action& action) {
    const Json text = parsed(action.text);
    const std::string kind = kind_of(text);
    // Roster and message actions are no part of a game's log, so they leave before the checks of
    // game and place below.
    if (kind == "roster") {
        apply_roster(side, text.value("players", Json::array()));
        return Applied::applied;
    }
    if (kind == "message" || kind == "unsend" || kind == "read") return apply_message_action(side, action);
    LeagueGame* game = league_game(side.ledger, action.game);
    // For an id the ledger does not know, a challenge at place 1 is the one action that can be
    // taken; a second copy of it finds the game and is met by the check of places.
    if (!game) return kind == "challenge" && action.place == 1 ? apply_challenge(side, action, text) : Applied::refused_illegal;
    if (game->remote_board != action.origin.tag) return Applied::refused_illegal;
    game->heard = side.now;
    const std::int64_t length = static_cast<std::int64_t>(game->actions.size());
    const bool home = game->home == side.state.self.tag;
    if (action.place <= length) {
        const Logged& at = game->actions[static_cast<std::size_t>(action.place - 1)];
        // The place is already filled by the other board: a packet that came again has the same
        // text and counts as applied, while another text at that place is refused.
        if (!at.local) return same_action(at.text, action.text) ? Applied::applied : Applied::refused_illegal;
        if (home) return Applied::applied; // it crossed this board's action: the other board takes it back
        // Say six actions are logged, 5 and 6 being this board's, and the home board's action for
        // place 5 arrives: both are undone, the log is left with four, and the action is added as
        // the fifth below.
        take_back(side, *game, action.place, action.text);
    } else if (action.place > length + 1 || (home && text.value("seen", -1) != count_of(*game, true))) {
        // Say the home board logged place 5 while the other board made 5 and 6. The first was
        // dropped above; 6 would fit the next place, but its "seen" lacks the home action, so it
        // is dropped here, and its own board takes both back.
        if (home) return Applied::applied; // made before its board saw this board's last actions
        // On the board that is not home this is a gap in the places. The action is refused but,
        // unlike the refusals below, the game is not stopped.
        return Applied::refused_illegal;
    }
    if (game->stage == GameStage::ended) return Applied::applied; // what comes after an end is no more
    // Logged before it is tried, so that whatever this board logs in reply, such as the end from
    // stop_game, takes the place after it and counts it as seen.
    game->actions.push_back({action.place, false, action.text, action.position});
    // Stands for a kind not named below and for a retract at the wrong stage, and so stops the
    // game.
    Applied applied = Applied::refused_illegal;
    if (kind == "retract" && game->stage == GameStage::challenged && !game->local_challenger) {
        drop_challenge(side, *game);
        tell(side, game->local_player, format("%s withdrew his challenge.", game->remote_player.c_str()));
        applied = Applied::applied;
    }
    if (kind == "answer") applied = apply_answer(side, *game, action, text);
    if (kind == "move") applied = apply_move(side, *game, action, text);
    if (kind == "draw") applied = apply_draw(side, *game, text);
    if (kind == "resign") {
        GameRecord record {};
        PlayerRecord remote = remote_record(side, *game);
        if (read_game_of(side.store, *game, record) && game::resign(side.store, record, remote) == game::EndOutcome::done) {
            settle(side, *game, record);
            applied = Applied::applied;
        }
    }
    if (kind == "end") {
        const std::string why = text.value("why", "");
        applied = end_here(side, *game, why);
        // rfind from position 0 asks whether the text begins with the word. A stop goes into this
        // board's notes as well; an end for another reason is told to the player alone.
        if (why.rfind("stopped", 0) == 0)
            side.state.notes.push_back(format("League game %s (%s against %s) %s on %s", game->id.c_str(),
                                              game->local_player.c_str(), game->remote_player.c_str(), why.c_str(),
                                              board_text(action.origin).c_str()));
    }
    const std::string what = format("the %s at place %lld", kind_words(action.text).c_str(),
                                    static_cast<long long>(action.place));
    if (applied == Applied::refused_illegal) stop_game(side, *game, what + " cannot be made here");
    if (applied == Applied::refused_position) stop_game(side, *game, "after " + what + " the game stands otherwise here");
    return applied;
}

} // namespace

void end_league_game(DataSide& side, LeagueGame& game, const std::string& kind, const std::string& why) {
    if (game.stage == GameStage::challenged) {
        log_local(side, game, {{"kind", "end"}, {"why", kind == "stopped" ? "stopped: " + why : why}}, "");
        drop_challenge(side, game);
        return;
    }
    if (game.stage != GameStage::running) return;
    const std::string text = kind == "stopped" ? "stopped: " + why : why;
    GameRecord record {};
    // The position is taken before end_here changes the record, and is empty when the record
    // cannot be read.
    log_local(side, game, {{"kind", "end"}, {"why", text}}, read_game_of(side.store, game, record) ? position_text(record) : "");
    end_here(side, game, text);
    // Set here too, since end_here returns early, with the stage untouched, when the record is
    // missing or has a result already.
    game.stage = GameStage::ended;
}

std::string abandon_league_game(DataSide& side, const std::string& id) {
    LeagueGame* game = league_game(side.ledger, id);
    if (!game) return "no league game of this board is called " + id;
    if (game->stage == GameStage::ended) return "the league game " + id + " has ended already";
    const long long days = (side.now - game->heard) / 86400;
    if (side.now - game->heard < k_abandon_seconds)
        return format("%s has sent nothing of %s for %lld days; a game may be abandoned after %lld days of silence",
                      game->remote_board.c_str(), id.c_str(), days, static_cast<long long>(k_abandon_seconds / 86400));
    end_league_game(side, *game, "abandoned",
                    format("abandoned by the sysop of %s after %lld days without word from %s",
                           side.state.self.tag.c_str(), days, game->remote_board.c_str()));
    return "";
}

// Queues again what the ledger holds of this board's actions past what the
// state has queued (by serial): a round killed after its ledger stood and
// before its state did. The next serial is past what the state has queued
// too, so that no new action is taken for one queued before; a state that
// stood with actions its round's ledger lost at worst queues one of them
// twice, and the other board finds it at its place. Message actions the
// state holds are let go from the ledger; roster news the state lost is
// told again whole.
void queue_again(DataSide& side) {
    const auto queued = [&](const std::string& game) {
        // Keys look like "ALPHA ALPHA-12": this board's tag, a space and the game's id. A game
        // with nothing queued yet reads as 0, below the first number.
        const auto found = side.state.queued.find(side.state.self.tag + " " + game);
        return found == side.state.queued.end() ? std::int64_t {0} : found->second;
    };
    // next_roster is the number not used yet, so with 8 there and 5 in the state, batches 6 and 7
    // were lost. Clearing the marks puts each link back to 0, and announce_roster sends it all the
    // entries meant for it.
    if (queued(k_roster_game) < side.ledger.next_roster - 1) side.ledger.roster_sent.clear();
    for (LeagueGame& game : side.ledger.games) {
        const std::int64_t actions = queued(game.id);
        game.handed = std::max(game.handed, actions);
        // Walks back from the end over the other board's actions and over own ones with serials
        // past the state's, and halts at the newest own one already queued. That is enough since
        // own serials rise along the log; the loop below then skips the other board's.
        auto first = game.actions.end();
        while (first != game.actions.begin() && (!std::prev(first)->local || std::prev(first)->serial > actions)) --first;
        for (auto logged = first; logged != game.actions.end(); ++logged)
            if (logged->local) queue_numbered(side, game, game.id, *logged, logged->serial);
        const std::string messages = game.id + k_message_suffix;
        const std::int64_t sent = queued(messages);
        // Messages are numbered by their places under an id of their own, so the place is
        // compared, not a serial.
        std::erase_if(game.messages_going, [&](const Logged& logged) { return logged.place <= sent; });
        for (const Logged& logged : game.messages_going) queue_numbered(side, game, messages, logged, logged.place);
    }
}

std::string hand_out(DataSide& side) {
    if (std::string fault = load_ledger(side.directory, side.ledger); !fault.empty()) return fault;
    // Has to come before anything new is logged: it raises each game's last serial to what the
    // state holds, and log_local counts on from there.
    queue_again(side);
    // The text commit compares with to see whether the ledger must be written. It is taken after
    // queue_again, whose changes alone therefore cause no write.
    side.loaded = ledger_text(side.ledger);
    take_up_challenges(side);
    for (LeagueGame& game : side.ledger.games) {
        if (game.stage == GameStage::challenged) take_up_challenge_stage(side, game);
        // A second test, not an else: a challenge accepted this round is running by now, and the
        // moves already made in it go out in the same round.
        if (game.stage == GameStage::running) {
            take_up_game(side, game);
        } else if (game.stage == GameStage::ended) { // messages go on while the game is kept
            GameRecord record {};
            if (read_game_of(side.store, game, record)) take_up_messages(side, game, record);
        }
    }
    // Follows the games, so that figures settled in this round go out with it.
    announce_roster(side);
    return "";
}

GameSide data_game_side(DataSide& side) {
    GameSide game;
    game.apply = [&side](const Action& action) { return apply_action(side, action); };
    game.commit = [&side] {
        announce_roster(side); // what the hub took in goes on to the others in this round
        std::string text = ledger_text(side.ledger);
        const bool changed = text != side.loaded;
        if (changed) {
            forget_quiet(side.directory);
            side.store.write_with_action(k_ledger_name, text);
        }
        side.unit->close(); // the round's action ends, and the ledger with it
        side.unit.reset();
        // Reached once close has returned, so a close that throws leaves the old text to compare
        // with.
        if (changed) side.loaded = std::move(text);
    };
    return game;
}

} // namespace quorvel::league
