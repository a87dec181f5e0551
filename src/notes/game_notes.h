// Notes attached to a game: a player's reminders for himself, and messages
// to the opponent that are shown once, at the opponent's next entry into the
// game, then removed. Each line is one NoteRecord on one of the game's four
// chains; everything works on the current game.
#pragma once

namespace quorvel::notes {

// Kinds of enter_notes and browse_notes.
constexpr int k_reminder = 1;
constexpr int k_message = 2;

// The (N)otes line of the game menu, until Q.
void notes_menu();
// Lines typed one by one onto the caller's own chain of the kind, until an
// empty line.
void enter_notes(int kind);
// The caller's own reminders (to read) or unshown messages (to unsend), one
// at a time, with (D)elete.
void browse_notes(int kind);
// Shows the opponent's waiting messages and removes them.
void deliver_messages();

} // namespace quorvel::notes
