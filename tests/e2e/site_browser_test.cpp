// The games site in a browser: a game played to its end through the built
// program, one visit per move, beside one not yet begun, then
// `quorvel site`; headless Chromium loads
// every page without an error, every link of the site resolves, the board
// in the screenshots holds the right piece at the centre of every square,
// the keys step through every position of the game, and without script the
// page shows the final position.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "checkers/move_list.h"
#include "datafile/data_file_fixture.h"
#include "game/game_record.h"
#include "game/rules.h"
#include "support/browser.h"
#include "support/door_setup.h"
#include "support/line_visit.h"

namespace quorvel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Compares the generated site with the data file it was made from. The suite's setup plays the
// short game through the real program, adds an untouched second game and runs the site command
// once; the tests share that result and first assert that the command succeeded. positions()
// replays the stored moves into one 64-character string per position, and drawn() reads a string
// of the same form from a screenshot, so page and file are compared letter by letter. Entry k is
// the board after k moves, which is also the number in a page's #move-k link.
constexpr int k_rita = k_red_player;
constexpr int k_bert = k_black_player;
constexpr int k_game = k_game_record;

// The short game, typed by its players: black sees the board turned, and
// a capture that does not crown ends with Enter at "Jump to".
void play_game(const TempDir& dir) {
    // A board of the test's own, kept in step with the door's, tells which piece stands where and
    // whether a move crowns.
    checkers::Board board;
    checkers::set_start_position(board);
    for (std::size_t k = 0; k < k_short_game.size(); ++k) {
        // Black has the first move, so the even indexes are black's.
        const bool black = k % 2 == 0;
        const MoveEntry move = move_entry(k_short_game[k]);
        std::vector<int> squares = {move.start_square};
        // Unused landing entries are 0. Square 0 is a light corner on which no piece is ever
        // played, so the value cannot be a real landing.
        for (std::uint8_t s : move.landing_squares)
            if (s != 0) squares.push_back(s);
        std::string keys;
        for (int s : squares) {
            // Turning the board by half maps square s to 63 - s: square 42, row 5 and column 2, is
            // seen by black as 21, row 2 and column 5.
            const int seen = black ? 63 - s : s;
            keys += static_cast<char>(checkers::file_letter(seen) - 'A' + 'a');
            keys += checkers::rank_digit(seen);
        }
        // Has to be read before play() empties the square; a different piece on the last square
        // afterwards means that the man became a king.
        const std::uint8_t before = board[move.start_square];
        play(board, move);
        const bool crowned = before != board[squares.back()];
        if (move.capture_flag && !crowned) keys += '\r';

        // The winning move brings a result screen and a pause that the other moves do not have,
        // and both must be passed before the menu returns.
        const bool winning = k + 1 == k_short_game.size();
        LineVisit visit(dir, black ? k_bert : k_rita, black ? "Bert Black" : "Rita Red");
        visit.answer("Your Selection ?", "t");
        visit.answer("(Q)uit ", "m");
        visit.answer("Move from : ", keys);
        visit.answer("Is this move OK? (Y/N) ", "y");
        if (winning) {
            visit.answer("Rita Red WON!", "");
            visit.answer("Spacebar to continue", " ");
        }
        visit.answer("(Q)uit ", "q");
        visit.answer("Your Selection ?", "q");
        // The door must have ended before the opponent's visit starts. A failed ASSERT leaves only
        // this function; the suite's setup goes on after it.
        ASSERT_EQ(visit.end(), 0) << "move " << k + 1 << ": " << k_short_game[k];
    }
}

// What a screenshot of the board's squares shows on each of the 64, from
// the colour at the square's centre, where a king wears its white crown, and
// on the piece's rim beside it: ' ' light, '.' dark and empty, "b"/"B" a
// black man/king, "r"/"R" a red man/king, '?' anything else (the yellow of
// the last move's frame among them).
std::string drawn(const Picture& board) {
    // Adds up the differences of the three channels. The two closest reference colours, light and
    // white, are 105 apart, so a limit of 60 tells them apart and still accepts slightly blended
    // pixels.
    const auto near = [](Rgb c, Rgb want) {
        return std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b) < 60;
    };
    const Rgb light {239, 227, 194}, dark {93, 138, 72}, black {27, 27, 27}, red {198, 40, 40}, white {255, 255, 255};
    // Kept as a fraction, so that a width not divisible by 8 does not shift the later columns.
    const double cell = board.width / 8.0;
    std::string squares;
    for (int s = 0; s < 64; ++s) {
        // On a board 400 wide a cell is 50: square 42 has its centre at x 125, y 275, and the rim
        // is sampled 15 to the right, at x 140.
        const int x = static_cast<int>((s % 8 + 0.5) * cell);
        const int y = static_cast<int>((s / 8 + 0.5) * cell);
        const Rgb centre = board.at(x, y);
        const Rgb rim = board.at(x + static_cast<int>(cell * 15 / 50), y);
        // The white crown hides a king's colour at the centre, so the side is read from the rim.
        const bool king = near(centre, white);
        const bool piece = king || near(centre, black) || near(centre, red);
        // Empty squares are decided first and only where no piece was seen. A centre that is
        // neither a piece nor a square colour usually ends as '?', unless the rim shows a piece's
        // colour.
        squares += !piece && near(centre, light) ? ' '
                   : !piece && near(centre, dark) ? '.'
                   : near(rim, black)             ? (king ? 'B' : 'b')
                   : near(rim, red)               ? (king ? 'R' : 'r')
                                                  : '?';
    }
    return squares;
}

// Gives a board in the letters of drawn(). An empty square is dark where row and column add up to
// an odd number: square 1 is '.', square 0 is ' '.
std::string expected(const checkers::Board& board) {
    std::string squares;
    for (int s = 0; s < 64; ++s) {
        switch (board[s]) {
        case checkers::k_black_man: squares += 'b'; break;
        case checkers::k_black_king: squares += 'B'; break;
        case checkers::k_red_man: squares += 'r'; break;
        case checkers::k_red_king: squares += 'R'; break;
        default: squares += (s / 8 + s % 8) % 2 ? '.' : ' ';
        }
    }
    return squares;
}

// Holds what the tests share: the directory with the played game and its site, and the exit code
// and output of the site command. Playing takes a whole visit per move, so it is done once for the
// suite; the tests only read the result and can run in any order.
class SiteInBrowser : public ::testing::Test {
protected:
    // The game is played and the site made once for all the tests.
    static void SetUpTestSuite() {
        dir = new TempDir;
        FileBuilder file = game_visit_file();
        // A second game, between two other players, not yet begun.
        GameRecord game = file.at<GameRecord>(k_game);
        file.add(make_player(21, "Cleo"));
        file.add(make_player(22, "Dan"));
        game.red_number = 21;
        game.black_number = 22;
        game.game_number = 2;
        file.add(game);
        prepare_game_visit(*dir, file);
        // The moves must be in the data file before the site is made from it.
        play_game(*dir);
        expect_file_sound(*dir);
        // The result is only stored here; each test asserts on it and shows the command's output
        // when it failed.
        site_exit = run_sysop_command(*dir, "site '" + dir->file("www") + "'", site_said);
    }
    static void TearDownTestSuite() { delete dir; }
    // Skips single tests; the suite's setup has run by then, so the game is played and the site
    // made even without a browser.
    void SetUp() override {
        if (chromium_on_path().empty())
            GTEST_SKIP() << "chromium is not on PATH (Debian's package chromium; make deps installs it)";
    }

    // The pages are opened straight from the disk with no server, so their links have to work as
    // plain file names.
    static std::string url(const std::string& page) { return "file://" + dir->file("www/" + page); }

    // The positions of the game, from the start, by the moves stored.
    static std::vector<std::string> positions() {
        const std::string file = dir->read("QUORVEL.DAT");
        const GameRecord game = record_at<GameRecord>(file, k_game);
        checkers::Board board;
        checkers::set_start_position(board);
        std::vector<std::string> all = {expected(board)};
        // Moves are stored in a chain of records, each with entry_count moves and the number of
        // the next record; 0 ends the chain. A game of n moves gives n + 1 positions, the start
        // included.
        for (int n = game.first_move_record; n != 0;) {
            const MoveRecord block = record_at<MoveRecord>(file, n);
            for (int i = 0; i < block.entry_count; ++i) {
                play(board, block.move_entries[i]);
                all.push_back(expected(board));
            }
            n = block.next_move_record;
        }
        // Ties the replay to the board that the door stored itself, so that a wrong move list
        // cannot pass as the expected picture.
        EXPECT_EQ(all.back(), expected(game.board)) << "the moves lead to the stored board";
        return all;
    }

    static TempDir* dir;
    static int site_exit;
    static std::string site_said;
};

TempDir* SiteInBrowser::dir = nullptr;
// Stays -1 until the site command has run, so a setup that never got that far fails the tests'
// first assertion.
int SiteInBrowser::site_exit = -1;
std::string SiteInBrowser::site_said;

TEST_F(SiteInBrowser, EveryPageLoadsWithoutAnErrorAndEveryLinkResolves) {
    ASSERT_EQ(site_exit, 0) << site_said;
    const GameRecord game = record_at<GameRecord>(dir->read("QUORVEL.DAT"), k_game);
    // Makes sure that the whole game was played, since a visit that failed during the setup does
    // not stop it.
    ASSERT_EQ(game.move_count, static_cast<int>(k_short_game.size()));
    ASSERT_EQ(game.result, game::k_result_red_won);

    Browser browser;
    ASSERT_TRUE(browser.started()) << browser.problem();
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(dir->file("www")))
        if (entry.path().extension() == ".html") pages.push_back(entry.path().filename());
    // A directory is listed in no particular order.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<std::string> {"game-1.html", "game-2.html", "index.html"}));

    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        browser.open(url(page));
        EXPECT_EQ(browser.errors(), std::vector<std::string> {});
        const nlohmann::json links = browser.evaluate(
            "Array.from(document.querySelectorAll('[href],[src]'), e => e.getAttribute('href') || "
            "e.getAttribute('src'))");
        // Without this a page with no links at all would pass the loop below.
        EXPECT_GT(links.size(), 3u);
        for (const std::string link : links) {
            SCOPED_TRACE(link);
            EXPECT_EQ(link.find(':'), std::string::npos) << "a link out of the site";
            EXPECT_EQ(link.find('/'), std::string::npos) << "a link out of the folder";
            // "#move-5" has its hash at 0 and means the page itself; "game-1.html#move-5" gives
            // the target game-1.html; without a hash the whole link is the target.
            const std::size_t hash = link.find('#');
            const std::string target = hash == 0 ? page : link.substr(0, hash);
            ASSERT_TRUE(dir->exists("www/" + target));
            if (hash != std::string::npos) {
                // The part after the hash must be the id of an element in the target page, or the
                // link would open the page at its top.
                EXPECT_TRUE(contains(dir->read("www/" + target), "id=\"" + link.substr(hash + 1) + "\""));
            }
        }
    }
    const std::string index = dir->read("www/index.html");
    EXPECT_TRUE(contains(index, "<td>Red won</td><td>Black could not move</td>")) << index;
    EXPECT_TRUE(contains(dir->read("www/game-1.pdn"), "[Result \"1-0\"]"));
}

TEST_F(SiteInBrowser, TheKeysStepTheBoardThroughEveryPositionOfTheGame) {
    ASSERT_EQ(site_exit, 0) << site_said;
    const std::vector<std::string> want = positions();
    // One position more than moves, so the loops below visit each position of the game.
    ASSERT_EQ(want.size(), k_short_game.size() + 1);
    Browser browser;
    ASSERT_TRUE(browser.started()) << browser.problem();
    browser.open(url("game-1.html"));
    // Measured once and used for every screenshot, which requires that the board keeps its place
    // while the keys step.
    const Box board = browser.box("#squares");
    EXPECT_EQ(drawn(browser.screenshot(board)), want.back()) << "the page opens at the position now";
    browser.press("Home");
    EXPECT_EQ(drawn(browser.screenshot(board)), want.front()) << "Home: the start";
    for (std::size_t k = 1; k < want.size(); ++k) {
        browser.press("ArrowRight");
        EXPECT_EQ(drawn(browser.screenshot(board)), want[k]) << "forward to the position after move " << k;
    }
    browser.press("ArrowRight");
    EXPECT_EQ(drawn(browser.screenshot(board)), want.back()) << "no step beyond the last";
    // The test comes before the decrement, so the body runs from the last position but one down to
    // 0, and the unsigned index is never used after wrapping.
    for (std::size_t k = want.size() - 1; k-- > 0;) {
        browser.press("ArrowLeft");
        EXPECT_EQ(drawn(browser.screenshot(board)), want[k]) << "back to the position after move " << k;
    }
    EXPECT_EQ(browser.evaluate("document.getElementById('board-caption').textContent"), "Start position");
    browser.press("End");
    EXPECT_EQ(drawn(browser.screenshot(board)), want.back()) << "End: the last";
    EXPECT_EQ(browser.errors(), std::vector<std::string> {});

    // This link names the position after the fifth move, so it is compared with entry 5.
    browser.open(url("game-1.html#move-5"));
    EXPECT_EQ(drawn(browser.screenshot(board)), want[5]) << "a link to a position opens at it";
}

TEST_F(SiteInBrowser, UnderSixHundredPixelsThePagesAreOneColumnAndNoWiderThanTheScreen) {
    ASSERT_EQ(site_exit, 0) << site_said;
    Browser browser;
    ASSERT_TRUE(browser.started()) << browser.problem();
    // One width on either side of the 600 pixels at which the layout changes.
    for (int width : {1100, 400}) {
        SCOPED_TRACE(width);
        // Set before the page is opened, so that it is laid out at this width from the start.
        browser.set_width(width);
        browser.open(url("game-1.html"));
        const Box board = browser.box("#board");
        const Box moves = browser.box("main.game > section");
        if (width < 600)
            EXPECT_GE(moves.y, board.y + board.height) << "the moves under the board";
        else
            EXPECT_GE(moves.x, board.x + board.width) << "the moves beside the board";
        for (const char* page : {"game-1.html", "index.html"}) {
            browser.open(url(page));
            // A scroll width above the window's would mean that the page has to be scrolled
            // sideways.
            EXPECT_LE(browser.evaluate("document.documentElement.scrollWidth").get<int>(), width) << page;
        }
    }
}

TEST_F(SiteInBrowser, WithoutScriptThePageShowsTheFinalPosition) {
    ASSERT_EQ(site_exit, 0) << site_said;
    const std::vector<std::string> want = positions();
    // The argument turns script off in the pages. The link still asks for position 5, but without
    // script the board shown is the one written into the page, the last.
    Browser browser(false);
    ASSERT_TRUE(browser.started()) << browser.problem();
    browser.open(url("game-1.html#move-5"));
    EXPECT_EQ(drawn(browser.screenshot(browser.box("#squares"))), want.back());
    EXPECT_EQ(browser.errors(), std::vector<std::string> {});
}

} // namespace
} // namespace quorvel
