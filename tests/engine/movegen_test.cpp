// The engine's moves held against the door's own rule functions: perft from
// the start, and the same legal moves, leading to the same positions, on
// random positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "game/notation.h"
#include "game/rules.h"
#include "engine/door_board.h"
#include "engine/movegen.h"

namespace quorvel {
namespace {

using namespace checkers;
using engine::Position;

// A move as engine squares: the start, then every landing square.
using Squares = std::vector<int>;

// Gives an engine move the same form as the keys of DoorMoves: 22x15x6 becomes 21, 14, 5. Keeping
// the landings between start and end tells apart two jumps that share both but take different
// routes.
Squares squares_of(const engine::Move& move) {
    Squares squares {move.from};
    for (int i = 0; i < move.landings; ++i) squares.push_back(move.path[i]);
    return squares;
}

// Every move the door's rules allow the side to move, step by step as the
// move dialogue judges them, with the board each one leaves. The board is
// turned for black, so that the mover's men move up.
struct DoorMoves {
    // The side to move. It also decides whether the view is turned, so engine_square and record
    // must both consult it.
    std::uint8_t colour;
    std::map<Squares, Position> moves;
    // Asked of the rules directly rather than worked out from the moves, so that it can be held
    // against has_capture.
    bool can_jump = false;

    // Undoes the turning for black, where square s of the view is k_squares - 1 - s of the stored
    // board. Then it goes from numbers starting at 1 to the engine's, starting at 0.
    int engine_square(int view_square) const {
        return square_number(colour == COLOUR_BLACK ? k_squares - 1 - view_square : view_square) - 1;
    }

    // Stores the outcome of one complete move. The view is turned back first, because position_of
    // takes the board as stored, and the turn passes to the other side.
    void record(const Board& view, const Squares& squares) {
        Board stored;
        std::memcpy(stored, view, k_squares);
        if (colour == COLOUR_BLACK) std::reverse(stored, stored + k_squares);
        moves[squares] = engine::position_of(stored, other_colour(colour));
    }

    // Extends a jump by one more landing and calls itself while the move may go on. Each landing
    // is recorded as a move of its own, since the player may stop there: 22x15 and 22x15x6 are two
    // entries. Every level takes a piece off the board, so the recursion ends. The piece in moving
    // is the one that left the start square, handed on unchanged, and steps counts the steps
    // already made.
    void go_on(const Board& view, int from, std::uint8_t moving, int steps, Squares squares) {
        for (int to = 0; to < k_squares; ++to) {
            if (judge_step(view, from, to, steps) != StepRuling::jump) continue;
            Board next;
            std::memcpy(next, view, k_squares);
            move_piece(next, from, to);
            // The jumped piece must be gone before move_goes_on looks at the board, or it could be
            // counted as a piece still to be jumped.
            next[jumped_square(from, to)] = k_empty;
            // A copy for each landing, so that branches from the same square all start from the
            // same prefix.
            Squares longer = squares;
            longer.push_back(engine_square(to));
            record(next, longer);
            if (move_goes_on(next, to, moving, steps + 1, true)) go_on(next, to, moving, steps + 1, longer);
        }
    }

    // Tries every pair of squares as a first step. Whether a plain step is allowed while a jump is
    // open is left to judge_step; nothing is filtered here.
    DoorMoves(const Board& stored, std::uint8_t to_move) : colour(to_move) {
        Board view;
        std::memcpy(view, stored, k_squares);
        if (colour == COLOUR_BLACK) std::reverse(view, view + k_squares);
        can_jump = side_can_jump(view, colour);
        for (int from = 0; from < k_squares; ++from) {
            if (colour_of(view[from]) != colour) continue;
            for (int to = 0; to < k_squares; ++to) {
                const StepRuling ruling = judge_step(view, from, to, 0);
                if (ruling != StepRuling::step && ruling != StepRuling::jump) continue;
                Board next;
                std::memcpy(next, view, k_squares);
                move_piece(next, from, to);
                const Squares squares {engine_square(from), engine_square(to)};
                if (ruling == StepRuling::jump) next[jumped_square(from, to)] = k_empty;
                record(next, squares);
                // The piece is read from view, because next already has its start square emptied.
                if (ruling == StepRuling::jump && move_goes_on(next, to, view[from], 1, true))
                    go_on(next, to, view[from], 1, squares);
            }
        }
    }
};

// Up to twelve pieces a side, kings and men, no man on its crowning row.
void random_board(std::mt19937& random, Board& board) {
    std::memset(board, 0, k_squares);
    // The chance that a square is filled is drawn once per board, from 5 to 64 percent, so the
    // boards range from nearly bare to crowded.
    const int density = static_cast<int>(random() % 60) + 5;
    int black = 0, red = 0;
    for (int number = 1; number <= 32; ++number) {
        if (static_cast<int>(random() % 100) >= density) continue;
        const bool is_black = random() % 2 == 0;
        int& pieces = is_black ? black : red;
        // A side that already has twelve gets no more: the square stays empty rather than going to
        // the other side.
        if (pieces == 12) continue;
        ++pieces;
        const bool crown_row = is_black ? number > 28 : number <= 4;
        // A piece on its crowning row has to be a king. Elsewhere about one in three is.
        const bool king = crown_row || random() % 3 == 0;
        board[board_square(number)] = is_black ? (king ? k_black_king : k_black_man) : (king ? k_red_king : k_red_man);
    }
}

// Besides the counts at depths 1 to 7, the engine's start must equal the door's start board put
// through position_of, hash included. This ties the two representations together before the random
// positions use them.
TEST(EngineMoves, PerftFromTheStartCountsTheDoorsMoves) {
    const std::uint64_t expected[] = {7, 49, 302, 1469, 7361, 37205, 182906};
    const Position start = engine::start_position();
    for (int depth = 1; depth <= 7; ++depth) EXPECT_EQ(engine::perft(start, depth), expected[depth - 1]) << depth;
    Board board;
    set_start_position(board);
    const Position door_start = engine::position_of(board, COLOUR_BLACK);
    EXPECT_EQ(door_start.black, start.black);
    EXPECT_EQ(door_start.red, start.red);
    EXPECT_EQ(door_start.hash, start.hash);
}

// Both sides work from the same stored board: DoorMoves through the rule functions, legal_moves
// through the engine's position. The side to move alternates, and a fixed seed makes a reported
// position number findable again.
TEST(EngineMoves, RandomPositionsHaveTheDoorsMovesAndOutcomes) {
    std::mt19937 random(25);
    int long_jumps = 0;
    for (int n = 0; n < 20000; ++n) {
        Board board;
        random_board(random, board);
        const std::uint8_t to_move = n % 2 == 0 ? COLOUR_BLACK : COLOUR_RED;
        const DoorMoves door(board, to_move);
        const Position position = engine::position_of(board, to_move);
        const std::vector<engine::Move> moves = engine::legal_moves(position);
        std::map<Squares, Position> found;
        for (const engine::Move& move : moves) found[squares_of(move)] = engine::play(position, move);
        // The map would swallow a move generated twice, so a smaller map than list gives it away.
        ASSERT_EQ(found.size(), moves.size()) << "a move twice, position " << n;
        // With equal counts, finding every door move among the engine's is enough to show that the
        // two sets are the same.
        ASSERT_EQ(found.size(), door.moves.size()) << "position " << n;
        for (const auto& [squares, after] : door.moves) {
            const auto it = found.find(squares);
            ASSERT_NE(it, found.end()) << "position " << n;
            EXPECT_EQ(it->second.black, after.black) << "position " << n;
            EXPECT_EQ(it->second.red, after.red) << "position " << n;
            EXPECT_EQ(it->second.kings, after.kings) << "position " << n;
            // The hash after play must be the one position_of gives for the same board, or equal
            // positions reached in different ways would not match.
            EXPECT_EQ(it->second.hash, after.hash) << "position " << n;
            // A start and more than one landing, that is at least two jumps.
            long_jumps += squares.size() > 2;
        }
        EXPECT_EQ(engine::has_capture(position), door.can_jump) << "position " << n;
    }
    EXPECT_GT(long_jumps, 1000) << "the positions should hold many multiple jumps";
}

TEST(EngineMoves, TheDoorsMoveEntryOfAMove) {
    Board board;
    std::memset(board, 0, k_squares);
    board[board_square(22)] = k_red_man;
    board[board_square(18)] = k_black_man;
    board[board_square(10)] = k_black_man;
    const std::vector<engine::Move> moves = engine::legal_moves(engine::position_of(board, COLOUR_RED));
    std::vector<std::string> texts;
    for (const engine::Move& move : moves) texts.push_back(move_notation(engine::move_entry(move)));
    // The man on 22 jumps 18 to land on 15, then 10 to land on 6, and may stop after the first.
    // The step 22-17 is missing because a jump is open. The order of the list is compared too.
    EXPECT_EQ(texts, (std::vector<std::string> {"22x15", "22x15x6"}));
}

} // namespace
} // namespace quorvel
