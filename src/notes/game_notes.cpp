// Game notes: entering, browsing and deleting them, and delivering the
// opponent's messages. A chain of a damaged file that loops or leads to a
// record of another type is followed only up to the break.
#include "notes/game_notes.h"

#include <cstring>
#include <string>

#include "core/format.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "game/game_record.h"
#include "game/note_actions.h"
#include "house/house_player.h"
#include "session/visit.h"
#include "terminal/keys.h"
#include "terminal/line_entry.h"
#include "terminal/output.h"
#include "terminal/screen.h"
#include "terminal/serial.h"
#include "terminal/status_line.h"
#include "terminal/visit_store.h"

namespace quorvel::notes {

namespace {

// Lets the caller write, browse and delete notes on the current game, and shows waiting messages
// once. Each note is a record linked to the next by its number, and the game's note_chains holds
// the number of the first, with 0 for an empty chain. notes_menu leads to enter_notes, which adds
// typed lines to one of the caller's own chains, and to browse_notes, which walks such a chain.
// deliver_messages walks the opponent's message chain instead and frees it inside one store
// action.
constexpr int k_message_box_width = 74;
constexpr int k_notes_per_screen = 10;

// A reference into the visit, so a changed chain head is seen by the other functions at once; it
// reaches the store only when the game is written.
GameRecord& game() { return visit.current_game; }

// Worked out from the user number at each call. A side other than red or black makes both tests
// below false, and deliver_messages then shows nothing.
game::Side caller_side() { return game::side_of(game(), visit.door.user_number); }
bool caller_is_red() { return caller_side() == game::Side::red; }
bool caller_is_black() { return caller_side() == game::Side::black; }

// The caller's own chain of a kind.
int own_chain(int kind) { return game::own_chain(game(), visit.door.user_number, kind == k_message); }

// False ends the walk in browse_notes and deliver_messages, as the end of the chain does.
bool read_note(int n, NoteRecord& note) { return game::read_note(visit_store(), n, note); }

// The text of a note as stored: up to its NUL, at most 70 characters.
std::string text_of(const NoteRecord& note) { return std::string(note.text, strnlen(note.text, k_note_length)); }

void write_game() { visit_store().write(game().record_number, game()); }

// One line typed at row 24: printable characters, no leading blank, at most
// 70; Backspace and Ctrl-X edit it; Enter ends it.
std::string read_note_line() {
    using namespace terminal;
    // Holds exactly what stands in the field on screen; each edit below changes both together.
    std::string line;
    auto start = [&] {
        line.clear();
        goto_xy(24, 5);
        // Drawing the blanks moves the cursor to their end, hence the second positioning.
        put_text(std::string(k_note_length, '_'));
        goto_xy(24, 5);
    };
    start();
    for (;;) {
        int key = get_key();
        if (key == '\r' || key == '\n') return line;
        if (key == 24) {
            start();
        } else if (is_erase_key(key)) {
            // With nothing typed an erase key does nothing, so the cursor cannot leave the field
            // to the left.
            if (!line.empty()) {
                // Steps back, puts the field's underscore over the character and steps back again.
                put_text("\b_\b");
                line.pop_back();
            }
        } else if (key >= 32 && key <= 126 && line.size() < k_note_length && !(key == ' ' && line.empty())) {
            line += static_cast<char>(key);
            put_char(static_cast<char>(key));
        }
    }
}

} // namespace

void notes_menu() {
    using namespace terminal;
    // The choices are built anew on each turn, since adding or deleting a note can fill or empty a
    // chain.
    for (;;) {
        clear_prompt_rows();
        // Red stands for everyone who is not black here.
        const bool black = caller_is_black();
        std::string line = "(A)dd a note";
        std::string keys = "A";
        // R and U are offered only for chains that hold something: with no reminders but one
        // unshown message the keys are "ASUQ".
        if (game().note_chains[black ? game::k_reminders_of_black : game::k_reminders_of_red] != 0) {
            line += "  (R)ead a note";
            keys += 'R';
        }
        line += "  (S)end a note";
        keys += 'S';
        if (game().note_chains[black ? game::k_messages_from_black : game::k_messages_from_red] != 0) {
            line += "  (U)nsend a note";
            keys += 'U';
        }
        line += "  (Q)uit";
        keys += 'Q';
        set_text_colour();
        put_centred(23, line);
        switch (get_choice(keys)) {
        case 'A': enter_notes(k_reminder); break;
        case 'R': browse_notes(k_reminder); break;
        case 'S': enter_notes(k_message); break;
        case 'U': browse_notes(k_message); break;
        default: clear_prompt_rows(); return;
        }
        clear_prompt_rows();
    }
}

void enter_notes(int kind) {
    using namespace terminal;
    clear_line(23);
    set_text_colour();
    // Asked before the first line is read, so nothing is typed or stored in vain.
    if (kind == k_message && house::plays_house(game())) {
        put_centred(23, "The house player reads no notes: the message is not sent");
        wait_space_at(24);
        clear_prompt_rows();
        return;
    }
    put_centred(23, kind == k_message ? "Enter a message to your opponent (blank line when finished)"
                                      : "Enter your reminder (blank line when finished)");
    // An index into the game's note_chains, not a record number.
    const int chain = own_chain(kind);
    int stored = 0;
    for (;;) {
        std::string line = read_note_line();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty()) break;
        // Each line is handed on as soon as it is entered; the blank line that ends the entry
        // takes nothing back.
        game::add_note(visit_store(), game(), chain, line);
        ++stored;
    }
    if (stored > 0) {
        clear_prompt_rows();
        put_centred(23, kind == k_message ? "The message has been sent" : "The reminder has been stored");
        wait_space_at(24);
    }
    clear_prompt_rows();
}

void browse_notes(int kind) {
    using namespace terminal;
    set_text_colour();
    // Here the index gives the record number of the chain's first note.
    int current = game().note_chains[own_chain(kind)];
    // The last note that was kept, or 0 while there is none; remove_note gets it as the
    // predecessor of the note to take out.
    int previous = 0;
    // A sound chain has no more notes than the store has records, so this bound stops a chain that
    // loops.
    const std::int64_t limit = visit_store().record_count();
    NoteRecord note;
    for (std::int64_t steps = 0; current != 0 && steps < limit && read_note(current, note); ++steps) {
        // Taken before the note can be removed. In a chain 5, 9, 12, keeping 5 and deleting 9
        // calls remove_note with 9 and 5, then goes on to 12 with 5 still the predecessor.
        const int next = note.next_note;
        clear_prompt_rows();
        put_centred(23, text_of(note));
        put_centred(24, k_continue_delete_quit);
        const char key = get_choice(" DQ");
        if (key == 'Q') break;
        if (key == ' ') {
            previous = current;
        } else {
            game::remove_note(visit_store(), game(), current, previous);
        }
        current = next;
    }
    clear_prompt_rows();
}

void deliver_messages() {
    using namespace terminal;
    // Stays -1 when no message waits for the caller's side.
    int chain = -1;
    int sender = 0;
    if (caller_is_red() && game().note_chains[game::k_messages_from_black] != 0) {
        chain = game::k_messages_from_black;
        sender = game().black_number;
    } else if (caller_is_black() && game().note_chains[game::k_messages_from_red] != 0) {
        chain = game::k_messages_from_red;
        sender = game().red_number;
    }
    if (chain < 0) return;
    // The chain leaves the game at once and its lines go screen by screen:
    // it all stands once the last screen is shown, or none of it does.
    datafile::Store::Action delivery(visit_store());
    // The head is kept here before the game forgets it; from now on only n leads to the remaining
    // notes.
    int n = game().note_chains[chain];
    game().note_chains[chain] = 0;
    write_game();

    int on_screen = 0;
    const std::int64_t limit = visit_store().record_count();
    // For every screen of them.
    const std::string name = datafile::player_names(visit_store(), {sender}, visit.caller_record)[0].substr(0, 30);
    NoteRecord note;
    for (std::int64_t steps = 0; n != 0 && steps < limit && read_note(n, note); ++steps) {
        // Must be read before the record is freed below.
        const int next = note.next_note;
        if (on_screen == 0) {
            clear_screen();
            show_time_line();
            set_text_colour();
            put_centred(6, format("A message from %s", name.c_str()));
            box_top(7, k_message_box_width);
        }
        box_line(8 + on_screen, k_message_box_width, text_of(note), true);
        ++on_screen;
        visit_store().free(n);
        // Ten lines fill rows 8 to 17, which leaves row 18 for the bottom edge and 19 for the
        // prompt.
        if (on_screen == k_notes_per_screen) {
            box_bottom(18, k_message_box_width);
            set_text_colour();
            flush_input();
            // With 10 or 20 messages the last one fills a screen and nothing follows the loop, so
            // the action is closed here, before the wait for the caller.
            if (next == 0) delivery.close();
            wait_space_at(19);
            on_screen = 0;
        }
        n = next;
    }
    delivery.close();
    // A screen that is partly filled: three lines stand in rows 8 to 10, the edge in 11 and the
    // prompt in 12.
    if (on_screen > 0) {
        box_bottom(8 + on_screen, k_message_box_width);
        flush_input();
        wait_space_at(9 + on_screen);
    }
}

} // namespace quorvel::notes
