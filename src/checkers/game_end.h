// The end of a game as the caller sees it: the result line, resigning, the
// draw offer carried between the two players' visits, and the report at
// log-on of the games the opponent has ended.
#pragma once

namespace quorvel::checkers {

// The caller plays red in the current game.
bool caller_is_red();

// The result line on row 23, then a wait for the space bar.
void show_result();
void resign();
void offer_draw();
// On entering a game: answers the opponent's pending offer, or tells of a
// refusal of the caller's own. True when the caller has just agreed to a
// draw.
bool answer_draw_offer();
// At log-on: every game in the caller's slots that the opponent has ended
// is closed, taken out of the slots and its last move replayed with the
// result.
void report_finished_games();

} // namespace quorvel::checkers
