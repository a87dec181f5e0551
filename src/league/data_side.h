// The game side of the league on the open data file: the actions of other
// boards' players made in this board's games, and this board's actions
// handed to the league.
//
// The data file is the truth of every game; the ledger (league/ledger.h)
// says which games are league games and numbers what has been exchanged of
// them. Before each round, hand_out takes up what the data file holds past
// the ledger: a challenge of a local player to a remote one, an answer,
// moves, a draw offer or its answer, a resignation, messages. It logs each
// as a local action at the game's next place and queues it; a move of the
// remote side that a killed round left in the data file (its packet comes
// again) is logged as that side's, and the packet then finds its place
// taken by itself. So nothing the dialogues do needs the league: what a
// caller did reaches the league at the next round, whatever stopped the
// program in between. First of all it queues again what the ledger logged
// of this board's actions past what the state has queued: a round killed
// after its ledger stood and before its state did lost them there.
//
// An action that comes in at a place already taken by another action has
// crossed it in the network. The home board's (the challenged player's)
// order stands: the home drops the other board's action, and the other
// board takes back its own actions from that place, applies the home's,
// and tells its player what became of his ("Your resignation crossed your
// opponent's move and was not recorded."). An action carries how many of
// the other side's actions its maker had seen, so that the home drops
// what followed a crossed action too. The places taken back are those of
// the next actions there, new ones: the state knows this board's actions
// by their serials (league/ledger.h), which a take back leaves alone. Messages travel apart from the game's
// places (league/game_messages.h), and never cross.
//
// The round's ledger is written with the round's action of the data file,
// so whatever the round applied of the other boards' actions (a draw offer,
// a resignation, an answer to a challenge) stands in both or in neither.
//
// A move that the rules refuse here, or whose position differs from the
// packet's, stops the game on both boards: it ends drawn, a "stop" goes to
// the other board, both sysops read why in quorvel.er1 and both players at
// their next visit.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "datafile/store.h"
#include "league/game_side.h"
#include "league/ledger.h"
#include "league/state.h"

namespace quorvel::league {

// A league game not heard from for this long may be abandoned.
constexpr std::int64_t k_abandon_seconds = 30 * 24 * 60 * 60;

struct DataSide {
    datafile::Store& store;
    std::string directory;
    LeagueState& state;
    Ledger ledger;
    std::int64_t now = 0;
    std::string loaded; // the ledger's text as it was read: it is written only when it changed
    // By game id, the messages applied from the other board as the ledger
    // stood when it was read (league/game_messages.h).
    std::map<std::string, std::int64_t> messages_stood;
    // The data file's action of the round, which commit ends.
    std::optional<datafile::Store::Action> unit;
};

// Takes up and queues this board's actions and roster. "" or what failed.
std::string hand_out(DataSide& side);
// The GameSide for sync over it; its commit ends the data file's action,
// the ledger written with it.
GameSide data_game_side(DataSide& side);

// Queues this board's action of the game under `id` (the game's, or its
// messages').
void queue_game_action(DataSide& side, const LeagueGame& game, const std::string& id, std::int64_t place,
                       const std::string& text, const std::string& position);
// The league game's record here: false when that record is another game now.
bool read_game_of(datafile::Store& store, const LeagueGame& game, GameRecord& record);

// Ends a running league game drawn on this board and tells the other board
// and both players why ("abandoned", "the board left the league").
void end_league_game(DataSide& side, LeagueGame& game, const std::string& kind, const std::string& why);
// The sysop's abandoning of the league game `id`, whose other board has sent
// nothing of it for k_abandon_seconds: it ends drawn as end_league_game
// ends it. "" when done, else why not.
std::string abandon_league_game(DataSide& side, const std::string& id);

} // namespace quorvel::league
