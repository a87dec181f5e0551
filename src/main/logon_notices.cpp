// The log-on notices: a pass over the caller's challenges, then one over his
// games (those his accepted challenges became among them), in slot order.
// The serial line is never started and nothing is written; a caller without
// a record, or with nothing waiting, gets no byte at all.
#include "main/logon_notices.h"

#include <cstring>

#include "core/format.h"
#include "datafile/store.h"
#include "game/game_record.h"
#include "league/tidings.h"
#include "platform/files.h"
#include "main/door_file.h"
#include "players/player_search.h"
#include "session/visit.h"
#include "terminal/markup.h"
#include "terminal/output.h"
#include "terminal/visit_store.h"

namespace quorvel::door {

namespace {

// The colour and "\r\n\r\n" before the first notice of the run only, so
// that a caller with nothing waiting gets no byte.
void notice(bool& told, const std::string& text) {
    if (!told) {
        terminal::reset_attributes();
        terminal::set_attribute(MK_GREEN);
        terminal::put_text("\r\n\r\n");
    }
    told = true;
    terminal::put_text(text);
}

bool is_challenge(std::uint16_t slot) { return (slot & k_challenge_mark) != 0; }

void challenge_pass(bool& told) {
    const int me = visit.door.user_number;
    for (std::uint16_t slot : visit.caller_record.slots) {
        if (!is_challenge(slot)) continue;
        ChallengeRecord challenge;
        visit_store().read(slot & ~k_challenge_mark, challenge);
        if (challenge.record_type != type_challenge) continue;
        if (challenge.challengee == me)
            notice(told, format("%.30s has challenged you to a game of Quorvel\r\n", challenge.challenger_name));
        else if (challenge.challenger == me && challenge.answer != 0)
            notice(told, format("%.30s %s your challenge in Quorvel\r\n", challenge.challengee_name,
                                challenge.answer == game::k_accepted ? "accepted" : "rejected"));
    }
}

// The game record a slot leads to: its game, or the game made from the
// caller's own challenge when it was accepted (the slot holds the challenge
// until his next visit); 0 for none.
int game_of_slot(std::uint16_t slot) {
    if (!is_challenge(slot)) return slot;
    ChallengeRecord challenge;
    visit_store().read(slot & ~k_challenge_mark, challenge);
    if (challenge.record_type != type_challenge || challenge.challenger != visit.door.user_number ||
        challenge.answer != 'A')
        return 0;
    return challenge.game_record;
}

void move_pass(bool& told) {
    const int me = visit.door.user_number;
    for (std::uint16_t slot : visit.caller_record.slots) {
        const int n = game_of_slot(slot);
        if (n <= 0) continue;
        GameRecord game;
        visit_store().read(n, game);
        // A game that has ended waits for no move, though its side to move
        // may be the caller's (the opponent moved and then resigned, a
        // league game ended by a sysop): the visit shows its end.
        if (game.record_type != type_game || game.result != game::k_result_running) continue;
        if (game::to_move(game, me)) {
            notice(told, "It is your move in checkers\r\n");
            return;
        }
    }
}

} // namespace

void logon_notices(const std::string& program_path, const std::string& door_path) {
    if (!load_visit(program_path, door_path, datafile::Access::notices)) return;
    // User number 0 names nobody (find_player would take it as a search by name).
    if (visit.door.ansi != 0 && visit.door.user_number != 0 &&
        players::find_player(visit.door.user_number, "", visit.caller_record, "", 0) == 1) {
        bool told = false;
        challenge_pass(told);
        move_pass(told);
        const std::string name(visit.caller_record.name, strnlen(visit.caller_record.name, sizeof visit.caller_record.name));
        for (const std::string& tiding :
             league::tidings_for(platform::program_directory(visit.program_path), name, false))
            notice(told, tiding + "\r\n");
        if (told) terminal::reset_attributes();
    }
    visit_store().close();
}

} // namespace quorvel::door
