// The cost of the journal on the most common action, a move: the move is
// made through the game's action, which ends as an action (its journal written
// and synced, the data file written and synced, the journal's header
// cleared), beside the same records written straight into the file with
// nothing synced, as the store once did. The files lie in a temporary
// directory (TMPDIR, else /tmp): run it on the disk the board uses.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "datafile/journal.h"
#include "datafile/player_lookup.h"
#include "datafile/store.h"
#include "game/board.h"
#include "game/move_action.h"
#include "platform/files.h"
#include "session/visit.h"
#include "support/fake_platform.h"
#include "support/visit_run.h"
#include "terminal/visit_store.h"

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_moves = 300;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A game between the two players of a fresh file, a king of each colour
// alone on the board, loaded as a visit loads it.
void start_game() {
    for (int user : {1, 2}) {
        PlayerRecord player {};
        player.record_type = type_player;
        player.user_number = static_cast<std::int16_t>(user);
        set_filler(player, type_player);
        visit_store().add(player);
    }
    GameRecord game {};
    game.record_type = type_game;
    game.red_number = 1;
    game.black_number = 2;
    game.to_move = 'B';
    game.board[1] = checkers::k_black_king;
    game.board[62] = checkers::k_red_king;
    set_filler(game, type_game);
    visit_store().add(game);
    visit_store().commit();
    visit.current_game = game;
}

// Move i of the kings going to and fro: black 1-10, red 62-53, back again.
MoveEntry shuffle(int i) {
    static const int squares[4][2] = {{1, 10}, {62, 53}, {10, 1}, {53, 62}};
    MoveEntry entry {};
    entry.start_square = static_cast<std::uint8_t>(squares[i % 4][0]);
    entry.landing_squares[0] = static_cast<std::uint8_t>(squares[i % 4][1]);
    return entry;
}

} // namespace

int main() {
    testing::FakePlatform fake;
    testing::TempDir dir;
    testing::start_fake_visit(fake, dir);
    start_game();
    PlayerRecord players[2];
    datafile::find_player_by_number(visit_store(), 2, players[0]); // black moves first
    datafile::find_player_by_number(visit_store(), 1, players[1]);

    // A move as the game stores it, one action each.
    double journalled = 0, best = 1e9;
    for (int i = 0; i < k_moves; ++i) {
        auto start = Clock::now();
        if (game::make_move(visit_store(), visit.current_game, players[i % 2], shuffle(i)) != game::MoveOutcome::played)
            return 1;
        const double took = ms_since(start);
        journalled += took;
        if (took < best) best = took;
    }

    // The same two records (the last move block and the game) written
    // straight into the file, as before the journal.
    AnyRecord block, game;
    visit_store().read(visit.current_game.first_move_record, block);
    visit_store().read(visit.current_game.record_number, game);
    auto start = Clock::now();
    for (int i = 0; i < k_moves; ++i) {
        platform::write_at(visit_store().fd(), static_cast<std::int64_t>(block.record_number) * k_record_size, &block,
                           k_record_size);
        platform::write_at(visit_store().fd(), static_cast<std::int64_t>(game.record_number) * k_record_size, &game,
                           k_record_size);
    }
    const double straight = ms_since(start);
    visit_store().close();
    platform::install(nullptr);

    std::printf("a move as one action, journal and two syncs: %8.3f ms mean, %.3f ms best of %d\n",
                journalled / k_moves, best, k_moves);
    std::printf("the same records written straight, no sync:  %8.3f ms mean of %d (the baseline)\n",
                straight / k_moves, k_moves);
    return 0;
}
