// quorvel site on data files built from the record layout: pages that the
// validator passes whatever the file holds, names that cannot add markup, a
// damaged file shown as far as it can be read, the folder swapped whole,
// and --if-changed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tools/commands.h"
#include "tools/site_fixture.h"

namespace quorvel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// What tidy says of a page: its exit code (0 clean, 1 warnings, 2 errors)
// and its messages.
std::pair<int, std::string> tidy(const std::string& path) {
    std::string messages;
    // tidy writes its messages to standard error, so that is joined to the output the pipe reads.
    FILE* out = popen(("tidy -q -e --gnu-emacs yes " + path + " 2>&1").c_str(), "r");
    if (!out) return {-1, "tidy did not start"};
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) messages += buffer;
    // pclose returns a wait status and not an exit code, so it has to be unpacked. A tidy that was
    // killed by a signal gives -1, which is none of its own codes and fails a comparison with 0.
    const int status = pclose(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, messages};
}

// gtest makes a new fixture for each test, so each starts with its own folder and its own fake
// platform. The fake is installed before the test body and taken out in TearDown, while the member
// still exists. The helpers write the data file, run the command as the command line would, and
// leave its text in `said` for the checks.
class Site : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&fake); }
    void TearDown() override { platform::install(nullptr); }

    // quorvel site with the arguments, from the program directory; the
    // exit code, with what it said in `said`.
    int site(std::vector<std::string> arguments = {}) {
        // Only an empty list gets the www folder. A list holding just "--if-changed" is passed on
        // without one, which lets a test see the complaint about the missing folder.
        if (arguments.empty()) arguments = {out()};
        arguments.insert(arguments.begin(), "site");
        tools::ToolOutput output;
        const int code = tools::run_tool(arguments, dir.file("quorvel"), output);
        // Both outputs are joined, so a check on `said` does not tell which of the two a message
        // went to.
        said = output.out + output.err;
        return code;
    }
    int site(const FileBuilder& file) {
        dir.write("QUORVEL.DAT", file.bytes());
        return site();
    }
    std::string out() const { return dir.file("www"); }
    std::string page(const std::string& name) const { return dir.read("www/" + name); }

    TempDir dir;
    FakePlatform fake;
    std::string said;
};

struct FileCase {
    const char* what;
    FileBuilder (*build)();
    int exit = 0; // 1: written, but part of the file could not be read
};

// The test of names takes its file from here by position, as k_files[4], so a new case belongs
// after that one or the index must follow.
const FileCase k_files[] = {
    {"a file of the header alone", [] { return FileBuilder {}; }},
    {"players and no game", two_players},
    {"a game of no moves",
     [] {
         FileBuilder file = two_players();
         add_game(file, {});
         return file;
     }},
    {"a game ended by blocking, and one running",
     [] {
         FileBuilder file = two_players();
         // The sixteen moves fill two move records, so this game is record 5. The second game adds
         // a move record of its own and has no result, which keeps it running.
         add_game(file, k_sixteen_moves, game::k_result_red_won);
         add_game(file, {"H6-G5", "G3-F4"});
         return file;
     }},
    {"names with markup, quotes and control bytes",
     [] {
         FileBuilder file;
         file.add(make_player(k_rita, "<script>alert(\"x\")</script>"));
         file.add(make_player(k_bert, "Tom & 'Jerry' \x01\x1b[2J\x7f </td>"));
         add_game(file, {"H6-G5"});
         return file;
     }},
    {"a damaged game list",
     [] {
         FileBuilder file = two_players();
         const int first = add_game(file, {"H6-G5"});
         add_game(file, {});
         // The first game now leads to record 1, a player, so the second game can no longer be
         // reached through the list. The site is still written, with exit code 1.
         file.at<GameRecord>(first).next_record = 1;
         return file;
     },
     1},
};

TEST_F(Site, EveryPagePassesTheValidatorAndHoldsNoControlByte) {
    for (const FileCase& c : k_files) {
        SCOPED_TRACE(c.what);
        // The folder of the case before is removed, so the pages checked below come from this case
        // alone.
        fs::remove_all(out());
        ASSERT_EQ(site(c.build()), c.exit) << said;
        int pages = 0;
        for (const auto& entry : fs::directory_iterator(out())) {
            // The folder also holds files that are no pages, such as the PDN of a game and
            // board.js, and tidy is not meant for those.
            if (entry.path().extension() != ".html") continue;
            ++pages;
            const auto [code, messages] = tidy(entry.path());
            EXPECT_EQ(code, 0) << entry.path() << "\n" << messages;
            const std::string html = dir.read("www/" + entry.path().filename().string());
            // The cast to unsigned matters: where char is signed, the bytes of UTF-8 letters are
            // negative and would count as below 0x20. The newline is the one control byte allowed
            // here.
            for (char ch : html)
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << entry.path();
        }
        // Without a page the loop above would check nothing and still pass.
        EXPECT_GE(pages, 1);
    }
}

TEST_F(Site, NamesAreShownAsTextAndAddNoMarkup) {
    // Case 4 holds the names with markup, quotes and control bytes.
    ASSERT_EQ(site(k_files[4].build()), 0) << said;
    const std::string index = page("index.html");
    const std::string game = page("game-1.html");
    for (const std::string& html : {index, game}) {
        EXPECT_TRUE(contains(html, "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;")) << html;
        // The three control bytes 0x01, 0x1b and 0x7f each become the replacement character
        // U+FFFD, while the harmless rest of the escape sequence, "[2J", stays as text. The
        // ampersand, quote and angle brackets become entities.
        EXPECT_TRUE(contains(html, "Tom &amp; &#39;Jerry&#39; \uFFFD\uFFFD[2J\uFFFD &lt;/td&gt;")) << html;
        EXPECT_FALSE(contains(html, "<script>alert"));
        EXPECT_FALSE(contains(html, "</td>\x7f"));
    }
    EXPECT_TRUE(contains(game, "<title>Game 1: Tom &amp; &#39;Jerry&#39;"));
}

TEST_F(Site, ADamagedFileIsShownAsFarAsItCanBeRead) {
    // Each damage addresses records by number: the players are 1 and 2, the moves 3 and 4, and the
    // games 5 and 6. `shown` lists both the message for the break and something from before it, to
    // prove that the readable part is still there. For instance, a chain broken after record 3
    // must still show move 8, and a bad third move must still show move 2.
    struct Case {
        const char* what;
        void (*damage)(FileBuilder&);
        const char* page;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a game list that leads to a player",
         [](FileBuilder& file) { file.at<GameRecord>(5).next_record = 2; },
         "index.html",
         {"The game list breaks at record 2, which is no game of the list; the games after it are not shown.",
          "game-1.html", "Rita Red"}},
        {"a player list that loops",
         [](FileBuilder& file) { file.at<PlayerRecord>(2).next_record = 1; },
         "index.html",
         {"The player list breaks at record 1, which is met a second time (the list loops)", "Rita Red",
          "Bert Black", "game-2.html"}},
        {"a move chain that leads to a player",
         [](FileBuilder& file) { file.at<MoveRecord>(3).next_move_record = 1; },
         "game-1.html",
         {"The moves after move 8 could not be read: the chain of move records leads to record 1, which is no "
          "move record.",
          "<a href=\"#move-8\" id=\"move-8\">"}},
        {"a stored move the rules refuse",
         [](FileBuilder& file) { file.at<MoveRecord>(3).move_entries[2] = move_entry("C7-D6"); },
         "game-1.html",
         {"Move 3 breaks the rules, so the moves from it on cannot be shown.",
          "<a href=\"#move-2\" id=\"move-2\">"}},
        {"a header that is not one",
         [](FileBuilder& file) { file.header.filler[10] = 'Q'; },
         "index.html",
         {"The header of the data file could not be read, so neither players nor games are shown."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is built anew for each case, so the damage of one does not reach the next.
        FileBuilder file = two_players();
        add_game(file, k_sixteen_moves); // moves in records 3 and 4, the game in 5
        add_game(file, {});
        c.damage(file);
        fs::remove_all(out());
        // Exit code 1 stands for a site that was written although part of the file could not be
        // read, so the page can be read below.
        ASSERT_EQ(site(file), 1) << said;
        EXPECT_TRUE(contains(said, "not shown: ")) << said;
        const std::string html = page(c.page);
        EXPECT_TRUE(contains(html, "Part of the data file could not be read.")) << html;
        for (const std::string& part : c.shown) EXPECT_TRUE(contains(html, part)) << part << "\n" << html;
        // The page must be finished to its last tag even when the data breaks off.
        EXPECT_TRUE(contains(html, "</html>\n"));
    }
}

TEST_F(Site, AFileTooShortForAHeaderGivesASiteThatSaysSo) {
    // The two lengths are an empty file and one cut off inside the header. Both must still give an
    // index page, which has no players to list.
    for (std::size_t length : {0, 127}) {
        SCOPED_TRACE(length);
        fs::remove_all(out());
        dir.write("QUORVEL.DAT", FileBuilder {}.bytes().substr(0, length));
        ASSERT_EQ(site(), 1) << said;
        EXPECT_TRUE(contains(page("index.html"), "The header of the data file could not be read"));
        EXPECT_TRUE(contains(page("index.html"), "No players yet."));
    }
}

TEST_F(Site, AFullFileOf32767RecordsIsShownWhole) {
    FileBuilder file = two_players();
    add_game(file, k_sixteen_moves);
    // The loop runs until the file has the highest record number. The user numbers wrap at 30000
    // and so stay at or below 30099, which fits a 16-bit field; past that point numbers repeat, as
    // with records added at sizes 5 and 30005.
    while (file.records.size() < k_highest_record)
        file.add(make_player(static_cast<int>(file.records.size()) % 30000 + 100, "Many"));
    // The header takes the room of one record, so 32767 records make 32768 units.
    ASSERT_EQ(file.bytes().size(), 32768u * k_record_size);
    // "Many" becomes "Zany" in the last record alone, so finding that name on the page proves that
    // reading went to the very end.
    file.at<PlayerRecord>(k_highest_record).name[0] = 'Z';
    ASSERT_EQ(site(file), 0) << said;
    const std::string index = page("index.html");
    EXPECT_TRUE(contains(index, "<td>Zany</td>"));
    EXPECT_TRUE(contains(index, "game-1.html"));
    EXPECT_EQ(tidy(out() + "/index.html").first, 0);
}

TEST_F(Site, StandingsAreRankedByScoreAndHideWhomTheDoorHides) {
    // Ann has two wins, so 2 points. Bob has one win and two draws, also 2 points, but no loss,
    // and so ranks before her. Cy leads with 3.
    FileBuilder file;
    PlayerRecord a = make_player(1, "Ann");
    a.games_won = 2;
    a.games_lost = 4;
    PlayerRecord b = make_player(2, "Bob");
    b.games_won = 1;
    b.games_drawn = 2;
    PlayerRecord c = make_player(3, "Cy");
    c.games_won = 3;
    PlayerRecord hidden = make_player(4, "Hidden Hal");
    hidden.option_bits |= k_refuses_challenges;
    PlayerRecord shy = make_player(5, "Shy Sue");
    // Sue has the same option set as Hal, but her first slot is in use and his are empty. The pair
    // shows that the option alone does not hide a player.
    shy.option_bits |= k_refuses_challenges;
    shy.slots[0] = 0x8001; // a challenge: she is shown
    for (const PlayerRecord& p : {a, b, c, hidden, shy}) file.add(p);
    ASSERT_EQ(site(file), 0) << said;
    const std::string index = page("index.html");
    EXPECT_TRUE(contains(index, "one point for each game won and half a point for each draw"));
    const auto at = [&](const char* text) { return index.find(text); };
    EXPECT_LT(at(">Cy<"), at(">Bob<")) << "3 points";
    EXPECT_LT(at(">Bob<"), at(">Ann<")) << "2 points, no loss, before 2 points and 4 losses";
    EXPECT_LT(at(">Ann<"), at(">Shy Sue<"));
    // The cells are rank, name and score: Bob is second with 2 points.
    EXPECT_TRUE(contains(index, "<td class=\"number\">2</td><td>Bob</td><td class=\"number\">2</td>"));
    EXPECT_FALSE(contains(index, "Hidden Hal"));
}

// The rows are made in runs on several threads: with some thousands of
// players, ties that straddle a run, each row comes once, in rank order.
TEST_F(Site, ManyPlayersAreEachRankedOnceInOrder) {
    constexpr int k_players = 2000;
    FileBuilder file;
    for (int i = 0; i < k_players; ++i) {
        // The name carries the index i, which the pattern below reads back to tell which player a
        // row belongs to.
        PlayerRecord p = make_player(i + 1, ("P" + std::to_string(i)).c_str());
        p.games_won = static_cast<std::int16_t>(i / 6); // six of each score: ties across every run
        p.games_drawn = static_cast<std::int16_t>(i % 6 / 3);
        file.add(p);
    }
    ASSERT_EQ(site(file), 0) << said;
    const std::string index = page("index.html");
    const std::regex row("<tr><td class=\"number\">(\\d+)</td><td>P(\\d+)</td><td class=\"number\">([^<]*)</td>");
    std::vector<std::string> shown, expected;
    for (auto m = std::sregex_iterator(index.begin(), index.end(), row); m != std::sregex_iterator(); ++m)
        shown.push_back((*m)[1].str() + " P" + (*m)[2].str() + " " + (*m)[3].str());
    // Highest score first, a tie in the list's order and of the rank of its first.
    const auto halves = [](int i) { return 2 * (i / 6) + i % 6 / 3; };
    for (int i = k_players - 1; i >= 0; --i) {
        const int h = halves(i);
        // Goes back to the lowest index with the same score. For i = 1997 the score is 665 halves
        // and the tie starts at 1995; two players stand above, so 1995, 1996 and 1997 all get rank
        // 3 and the score 332½.
        int first = i;
        while (first > 0 && halves(first - 1) == h) --first;
        const int above = k_players - 1 - i; // every player of a higher score
        // One half point is written "½" and not "0½". Other odd counts put the half after the
        // whole points.
        const std::string score = h == 1 ? "½" : std::to_string(h / 2) + (h % 2 ? "½" : "");
        for (int j = first; j <= i; ++j)
            expected.push_back(std::to_string(above + 1) + " P" + std::to_string(j) + " " + score);
        // Leaves i at the start of the tie, and the loop's own step then moves to the next lower
        // score.
        i = first;
    }
    // Comparing the whole lists catches a row that is missing, doubled or out of place where two
    // runs meet.
    EXPECT_EQ(shown, expected);
}

TEST_F(Site, TheGamesAreListedWithTheirStateAndTheirMovesInNumbers) {
    FileBuilder file = two_players();
    add_game(file, k_sixteen_moves, game::k_result_black_resigned);
    add_game(file, {"H6-G5", "G3-F4", "D6-E5"});
    // add_game stamps the last move at 1766200000. The clock is put three days and 100 seconds
    // later, so the page has to count three whole days.
    fake.wall = 1766200000 + 3 * 86400 + 100;
    ASSERT_EQ(site(file), 0) << said;
    const std::string index = page("index.html");
    EXPECT_TRUE(contains(index, "<td>Red won</td><td>Black resigned</td>")) << index;
    // Game 2: red to move after three moves, three days since the last.
    EXPECT_TRUE(contains(index, "<a href=\"game-2.html\">Game 2</a>"));
    // The two numbers after the name of the side to move are the moves played and the days waited,
    // both 3 in this game.
    EXPECT_TRUE(contains(index, "Rita Red</td><td class=\"number\">3</td><td class=\"number\">3</td>")) << index;

    const std::string game = page("game-1.html");
    // Black's H6-G5 is 12-16, red's jump F4-D6 19x10, and red's last,
    // F4-H6-F8-D6, three jumps: 19x12x3x10.
    EXPECT_TRUE(contains(game, ">12-16</a>")) << game;
    EXPECT_TRUE(contains(game, ">19x10</a>"));
    EXPECT_TRUE(contains(game, ">19x12x3x10</a>"));
    EXPECT_TRUE(contains(game, "Red won: Black resigned."));
    EXPECT_TRUE(contains(game, "<a href=\"game-1.pdn\">"));
    // Red is PDN's White, so Black's resignation is a 1-0.
    EXPECT_TRUE(contains(page("game-1.pdn"), "[White \"Rita Red\"]\n[Black \"Bert Black\"]\n[Result \"1-0\"]"));
    EXPECT_TRUE(contains(game, "<script src=\"board.js\"></script>"));
}

TEST_F(Site, TheBoardsEdgesNameEachSquareAsTheDoorShowsItToEachSide) {
    FileBuilder file = two_players();
    add_game(file, k_sixteen_moves);
    ASSERT_EQ(site(file), 0) << said;
    const std::string game = page("game-1.html");
    // The page's column of each letter and row of each digit, by side, from
    // where the labels stand (a square is 50 units wide, the board 400).
    std::map<std::string, std::map<char, int>> column, row;
    const std::regex label("<text class=\"edge (red|black)\" x=\"(-?\\d+)\" y=\"(-?\\d+)\"[^>]*>(.)</text>");
    for (std::sregex_iterator it(game.begin(), game.end(), label), end; it != end; ++it) {
        const int x = std::stoi((*it)[2]), y = std::stoi((*it)[3]);
        const char text = (*it)[4].str()[0];
        // A label above or below the board has a y outside 0 to 400 and so names a column; the
        // others stand beside the board and name a row. Dividing by 50 turns a place into an
        // index: x = 125 gives column 2.
        if (y < 0 || y > 400) column[(*it)[1]][text] = x / 50;
        else row[(*it)[1]][text] = y / 50;
    }
    // The lookups below use operator[], which gives 0 for a label that was not found, so the
    // labels are counted first.
    ASSERT_EQ(column["red"].size(), 8u) << game;
    ASSERT_EQ(row["black"].size(), 8u) << game;
    const struct {
        const char* side;
        const char* square;
    } cases[] = {{"red", "C3"}, {"red", "D4"}, {"red", "A1"}, {"red", "H8"},
                 {"black", "C3"}, {"black", "D4"}, {"black", "A1"}, {"black", "H8"}};
    for (const auto& c : cases) {
        const bool black = std::string(c.side) == "black";
        const int seen = checkers::square_named(c.square[0], c.square[1]); // in the side's own view
        // Black sees the board turned half round, which maps index 0 to 63 and 9 to 54. A label
        // meant for black must therefore stand where the turned square is on the page.
        const int on_page = black ? 63 - seen : seen; // the page shows red's orientation
        // The row times 8 plus the column gives the index of the square where the two labels
        // cross.
        EXPECT_EQ(row[c.side][c.square[1]] * 8 + column[c.side][c.square[0]], on_page) << c.side << " " << c.square;
    }
}

TEST_F(Site, KingsWearACrownAndALegendSaysWhatIsDrawn) {
    FileBuilder file = two_players();
    add_game(file, k_sixteen_moves);
    ASSERT_EQ(site(file), 0) << said;
    const std::string game = page("game-1.html");
    for (const char* king : {"<g id=\"black-king\">", "<g id=\"red-king\">"}) {
        const std::size_t at = game.find(king);
        ASSERT_NE(at, std::string::npos) << king;
        // The text from the king's opening tag to the next closing one, so a crown used elsewhere
        // on the page cannot satisfy the check.
        const std::string drawing = game.substr(at, game.find("</g>", at) - at);
        EXPECT_TRUE(contains(drawing, "href=\"#crown\"")) << drawing;
        EXPECT_FALSE(contains(drawing, "#f5c400")) << "not in the yellow of the last move's frame";
    }
    const std::size_t crown = game.find("<path id=\"crown\"");
    ASSERT_NE(crown, std::string::npos);
    // The king only refers to the crown, so its shape could still bring in the yellow; its own tag
    // is checked too.
    EXPECT_FALSE(contains(game.substr(crown, game.find('>', crown) - crown), "#f5c400"));
    for (const char* entry : {"Black man", "Black king (crowned)", "Red man", "Red king (crowned)",
                              "The squares of the move shown", "C3-D4"})
        EXPECT_TRUE(contains(game, entry)) << entry;
    EXPECT_TRUE(contains(game, "<ul class=\"legend\">"));
}

TEST_F(Site, IfChangedDoesNothingUntilTheDataFileChanges) {
    FileBuilder file = two_players();
    ASSERT_EQ(site(file), 0) << said;
    // The extra file is a marker. It survives as long as the folder is left alone and disappears
    // when a new site takes the folder's place.
    dir.write("www/left-by-hand.txt", "x");
    ASSERT_EQ(site({"--if-changed", out()}), 0);
    EXPECT_TRUE(contains(said, "has not changed")) << said;
    EXPECT_TRUE(dir.exists("www/left-by-hand.txt")) << "nothing was written";

    // Another player makes the data file differ from the one the site was written from, so the
    // same command now has to write.
    file.add(make_player(12, "Newcomer"));
    dir.write("QUORVEL.DAT", file.bytes());
    ASSERT_EQ(site({"--if-changed", out()}), 0) << said;
    EXPECT_FALSE(dir.exists("www/left-by-hand.txt")) << "a new site replaced the old one";
    EXPECT_TRUE(contains(page("index.html"), "Newcomer"));

    // The data file is the same as in the run before, so only the missing option can explain that
    // the site is written again.
    ASSERT_EQ(site({out()}), 0) << said;
    EXPECT_TRUE(contains(said, "the site of 0 games")) << "without --if-changed it always writes";
}

TEST_F(Site, TheOldSiteIsSwappedOutWholeAndOnlyAFolderOfItsOwnIsReplaced) {
    FileBuilder file = two_players();
    add_game(file, {});
    add_game(file, {});
    ASSERT_EQ(site(file), 0) << said;
    EXPECT_TRUE(dir.exists("www/game-2.html"));
    // The second file has one game fewer. Had the new pages merely been written over the old,
    // game-2.html would still be there.
    FileBuilder shorter = two_players();
    add_game(shorter, {});
    ASSERT_EQ(site(shorter), 0) << said;
    EXPECT_FALSE(dir.exists("www/game-2.html")) << "the old site is gone whole";
    // Others must be able to read the folder and its pages, for instance a web server that runs as
    // another user.
    EXPECT_EQ(fs::status(out()).permissions() & fs::perms::others_read, fs::perms::others_read);
    EXPECT_EQ(fs::status(out() + "/index.html").permissions() & fs::perms::others_read, fs::perms::others_read);

    fs::create_directory(dir.file("docs"));
    dir.write("docs/precious.html", "mine");
    // A folder with someone else's files is refused with exit code 2 and left as it was.
    ASSERT_EQ(site({dir.file("docs")}), 2);
    EXPECT_TRUE(contains(said, "holds files that quorvel site did not write")) << said;
    EXPECT_EQ(dir.read("docs/precious.html"), "mine");

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // Capitals come before small letters, which puts QUORVEL.DAT first.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> {"QUORVEL.DAT", "docs", "www"})) << "no half-made folder left";
}

TEST_F(Site, SaysWhatIsWrongWithoutWriting) {
    // The folder is still empty here, so the run stops at the missing data file, before www is
    // made.
    EXPECT_EQ(site(), 2);
    EXPECT_TRUE(contains(said, "there is no data file here")) << said;
    EXPECT_EQ(site({"--if-changed"}), 2);
    EXPECT_TRUE(contains(said, "quorvel site: name the folder to write the site to")) << said;
    EXPECT_FALSE(dir.exists("www"));

    // A visit holds the file: the site waits, then says so.
    dir.write("QUORVEL.DAT", two_players().bytes());
    // flock ties a lock to the open file and not to the process, so this descriptor keeps the lock
    // even from a second open made by the command in this same process.
    const int held = ::open(dir.file("QUORVEL.DAT").c_str(), O_RDWR);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Exit code 3 sets a busy file apart from the wrong usage and the missing file above, which
    // give 2.
    EXPECT_EQ(site(), 3);
    EXPECT_TRUE(contains(said, "busy")) << said;
    ::close(held);
    EXPECT_FALSE(dir.exists("www"));
}

} // namespace
} // namespace quorvel
