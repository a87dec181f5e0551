// Big data files, made record by record through the store.
#include "support/big_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/slots.h"
#include "datafile/store.h"
#include "game/rules.h"
#include "players/player_records.h"
#include "session/visit.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

namespace {

// The players' records are 1 to n in a file that starts empty.
PlayerRecord stored_player(int user_number) {
    // The user number serves directly as the record number, so this works only while nothing but
    // players has been added before the last of them.
    PlayerRecord player;
    visit_store().read(user_number, player);
    return player;
}

// The player is read afresh on each call, so a second slot taken for the same player sees the
// first one filled and goes to the next free place.
void take_slot(int user_number, std::uint16_t value) {
    PlayerRecord player = stored_player(user_number);
    player.slots[datafile::find_free_slot(player)] = value;
    visit_store().write(player.record_number, player);
}

// A game between two players, black to move from the start position, as an
// accepted challenge starts it; returns its record number.
int add_game(int red, int black, StoredTime started) {
    // Fields not set here start as zero, among them first_move_record and move_count, which stay
    // so until play_game fills them.
    GameRecord game {};
    game.record_type = type_game;
    game.started_time = started;
    game.to_move = 'B';
    checkers::set_start_position(game.board);
    set_filler(game, type_game);
    game.red_number = static_cast<std::int16_t>(red);
    game.black_number = static_cast<std::int16_t>(black);
    // The game is stored before either player is touched, because the slots hold its record number
    // and that is known only once the store has placed it.
    const auto n = static_cast<std::uint16_t>(datafile::new_game_record(visit_store(), game));
    take_slot(red, n);
    take_slot(black, n);
    return n;
}

// An open challenge, as issue_challenge leaves it.
void add_challenge(int challenger, int challengee, StoredTime when) {
    ChallengeRecord challenge {};
    set_filler(challenge, type_challenge);
    challenge.record_type = type_challenge;
    challenge.stamp_time = when;
    challenge.challenger = static_cast<std::int16_t>(challenger);
    challenge.challengee = static_cast<std::int16_t>(challengee);
    challenge.colour_choice = 'c';
    // At most one byte less than the field is copied, so a long name is cut short and its last
    // byte is not written here.
    std::strncpy(challenge.challenger_name, big_file_player(challenger).c_str(), sizeof challenge.challenger_name - 1);
    std::strncpy(challenge.challengee_name, big_file_player(challengee).c_str(), sizeof challenge.challengee_name - 1);
    const auto n = static_cast<std::uint16_t>(visit_store().add(challenge));
    // Games and challenges share the same slots. A game stands there as its bare record number, a
    // challenge with the mark set as well, so a record number must not reach into the mark's bits.
    take_slot(challenger, k_challenge_mark | n);
    take_slot(challengee, k_challenge_mark | n);
}

// The same numbers on every run.
struct Dice {
    std::uint32_t state;
    int roll(int n) {
        // The state wraps modulo 2^32, and the result comes from its upper 16 bits because the low
        // bits of such a generator repeat after short cycles. The result runs from 0 to n - 1, and
        // n must be above 0. From state 12345 the next state is 3554416254, its upper half is
        // 54236, and roll(61) gives 7.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

// The first steps the rules allow the mover in the view, where its men
// move up: jumps only when there is one.
std::vector<std::pair<int, int>> first_steps(const checkers::Board& view, std::uint8_t colour) {
    std::vector<std::pair<int, int>> steps;
    for (int from = 0; from < checkers::k_squares; ++from) {
        if (checkers::colour_of(view[from]) != colour) continue;
        // The offset table ends with a 0. Men are tried with the king's offsets too, and the
        // target may lie off the board: judge_step rules on both, with step 0 meaning the first
        // step of a move.
        for (const int* offset = checkers::k_king_moves; *offset != 0; ++offset) {
            const checkers::StepRuling ruling = checkers::judge_step(view, from, from + *offset, 0);
            if (ruling == checkers::StepRuling::step || ruling == checkers::StepRuling::jump)
                steps.emplace_back(from, from + *offset);
        }
    }
    return steps;
}

// Plays a move that begins with the step in the view, a multiple jump to
// its end; returns it in the view's squares.
MoveEntry play_move(checkers::Board& view, int from, int to) {
    MoveEntry entry {};
    entry.start_square = static_cast<std::uint8_t>(from);
    // Taken before move_piece changes the board, so that move_goes_on can be told which piece
    // began the move.
    const std::uint8_t moving = view[from];
    for (int step = 0;;) {
        // The step has to be judged while the piece still stands on `from`; after move_piece the
        // same question would be asked of a changed board.
        const bool jump = checkers::judge_step(view, from, to, step) == checkers::StepRuling::jump;
        checkers::move_piece(view, from, to);
        if (jump) view[checkers::jumped_square(from, to)] = checkers::k_empty;
        entry.capture_flag |= jump ? 1 : 0;
        // The increment happens here, so move_goes_on and the next judge_step get the number of
        // steps already made. Landing squares past the last step keep their 0.
        entry.landing_squares[step++] = static_cast<std::uint8_t>(to);
        if (!checkers::move_goes_on(view, to, moving, step, jump)) break;
        from = to;
        // -1 means no further jump found yet. The first jump in the table's order is taken without
        // a roll, so only the choice of the first step uses the dice.
        to = -1;
        for (const int* offset = checkers::k_king_jumps; *offset != 0 && to < 0; ++offset)
            if (checkers::judge_step(view, from, from + *offset, step) == checkers::StepRuling::jump)
                to = from + *offset;
        if (to < 0) break;
    }
    return entry;
}

// Red's orientation from the view of `colour`, or back: black's view is
// the board turned around.
void turn_for(checkers::Board& board, std::uint8_t colour) {
    // Reversing sends square i to k_squares - 1 - i, so a second call with the same colour
    // restores the board. For red nothing changes.
    if (colour == checkers::COLOUR_BLACK) std::reverse(board, board + checkers::k_squares);
}

// Plays game record n from the start for `count` moves at most and stores
// the moves as the door does; returns the moves made.
int play_game(int n, int count, Dice& dice, StoredTime when) {
    GameRecord game {};
    visit_store().read(n, game);
    std::vector<MoveEntry> moves;
    std::uint8_t mover = checkers::COLOUR_BLACK;
    while (static_cast<int>(moves.size()) < count) {
        checkers::Board view;
        std::memcpy(view, game.board, sizeof view);
        turn_for(view, mover);
        const auto steps = first_steps(view, mover);
        // The list is not empty here: black can move from the start position, and the loop is left
        // below as soon as the next mover is blocked. roll would otherwise divide by 0.
        const auto [from, to] = steps[static_cast<std::size_t>(dice.roll(static_cast<int>(steps.size())))];
        MoveEntry entry = play_move(view, from, to);
        if (mover == checkers::COLOUR_BLACK) {
            // Moves are stored in red's orientation, so black's squares are mirrored as turn_for
            // mirrors the board: square 0 of his view is k_squares - 1. A landing square of 0 is
            // left alone because it marks an unused place in the entry.
            entry.start_square = static_cast<std::uint8_t>(checkers::k_squares - 1 - entry.start_square);
            for (std::uint8_t& square : entry.landing_squares)
                if (square != 0) square = static_cast<std::uint8_t>(checkers::k_squares - 1 - square);
        }
        // Back to red's orientation before the board is saved, then turned again for the other
        // side, since side_can_move is asked in the view of the player about to move.
        turn_for(view, mover);
        std::memcpy(game.board, view, sizeof view);
        moves.push_back(entry);
        mover = checkers::other_colour(mover);
        turn_for(view, mover);
        if (!checkers::side_can_move(view, mover)) {
            // The mover has already changed, so he is the blocked side and the win goes to his
            // opponent.
            game.result = mover == checkers::COLOUR_BLACK ? game::k_result_red_won : game::k_result_black_won;
            game.ended_time = when;
            break;
        }
    }
    std::vector<int> blocks;
    for (std::size_t first = 0; first < moves.size(); first += k_moves_per_record) {
        MoveRecord block {};
        block.record_type = type_move;
        for (std::size_t i = first; i < moves.size() && i < first + k_moves_per_record; ++i)
            block.move_entries[block.entry_count++] = moves[i];
        blocks.push_back(visit_store().add(block));
    }
    // A block can name its successor only when that one has a record number, so all blocks are
    // added first and linked in this second pass. The last keeps next_move_record 0, which ends
    // the chain. Writing the condition as i + 1 < size keeps an empty list from wrapping below 0.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        MoveRecord block {};
        visit_store().read(blocks[i], block);
        block.next_move_record = static_cast<std::int16_t>(blocks[i + 1]);
        visit_store().write(blocks[i], block);
    }
    game.first_move_record = static_cast<std::int16_t>(blocks.empty() ? 0 : blocks.front());
    game.move_count = static_cast<std::int16_t>(moves.size());
    game.to_move = mover == checkers::COLOUR_BLACK ? game::k_black_to_move : game::k_red_to_move;
    game.stamp_time = when;
    visit_store().write(n, game);
    return static_cast<int>(moves.size());
}

// create_player works on the shared visit, so the number and name are set there before each call,
// and the new record is then changed through visit.caller_record and written back. Ascending order
// is what makes record numbers equal user numbers.
void add_players(int players) {
    for (int user = 1; user <= players; ++user) {
        visit.door.user_number = static_cast<std::int16_t>(user);
        std::strcpy(visit.door.user_name, big_file_player(user).c_str());
        players::create_player();
        visit.caller_record.blink_delay = 0;
        visit_store().write(visit.caller_record.record_number, visit.caller_record);
    }
}

} // namespace

std::string big_file_player(int user_number) { return "Player " + std::to_string(user_number); }

BigFile make_big_file(FakePlatform& fake, const TempDir& dir, int records) {
    BigFile made;
    made.records = records;
    // A game and a challenge for every 64 records.
    made.games = std::max(1, records / 64);
    // What remains after the header, the games and the challenges, which are one fewer than the
    // games. For 640 records that is 10 games, 9 challenges and 620 players, with 619 waiting and
    // 620 last. At least 4 records are needed for the final game to have two players.
    made.players = records - 1 - made.games - (made.games - 1);
    made.last = made.players;
    made.waiting = made.players - 1;

    start_fake_visit(fake, dir);
    const StoredTime start = static_cast<StoredTime>(fake.wall);
    add_players(made.players);
    for (int pair = 0; pair < made.games - 1; ++pair) {
        const int red = 2 * pair + 1;
        add_game(red, red + 1, start);
        add_challenge(red + 1, red + 2, start);
    }
    add_game(made.last, made.waiting, start);
    visit_store().close();
    reset_visit();
    // The fake platform is taken out last, so closing the store and resetting the visit still run
    // on it.
    platform::install(nullptr);
    return made;
}

PlayedFile make_played_file(FakePlatform& fake, const TempDir& dir, int players, int games) {
    PlayedFile made;
    start_fake_visit(fake, dir);
    const StoredTime start = static_cast<StoredTime>(fake.wall);
    add_players(players);
    Dice dice {12345};
    for (int g = 0; g < games; ++g) {
        // The pairs walk round the list and wrap at its end: with 5 players the games are 1-2,
        // 3-4, 5-1, 2-3. There must be at least 2 players, or a player would meet himself.
        const int red = 2 * g % players + 1;
        const int black = red % players + 1;
        const int n = add_game(red, black, start);
        made.moves += play_game(n, 20 + dice.roll(61), dice, start + 3600);
        // The challenged player is the one after black. With two players that would be red
        // himself, so none is made then.
        if (g % 4 == 0 && players > 2) add_challenge(red, (black % players) + 1, start);
    }
    // The count is asked for while the store is still open.
    made.records = static_cast<int>(visit_store().record_count());
    visit_store().close();
    reset_visit();
    platform::install(nullptr);
    return made;
}

} // namespace quorvel::testing
