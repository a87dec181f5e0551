// The menus as a caller walks them: which items each shows, which keys it
// takes, and the menu path kept for the error log.
#include <gtest/gtest.h>

#include <cctype>

#include "datafile/data_file_fixture.h"
#include "support/screen.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using namespace testing;

// The words the line gets on a hang-up. visit_with cuts the output here so that the screen shows
// the last key's work and not the farewell.
const std::string k_lost_carrier = "\r\n\r\n\r\r\nQUORVEL: lost carrier, exiting";

// A visit of a known caller on COM1; the keys are typed and then the line
// hangs up, so the screen is the one the last key left.
class Menus : public ::testing::Test {
protected:
    void SetUp() override { file.add(make_player(1, "Sysop")); }

    // The data file is written afresh each time, so options or records changed in one visit do not
    // reach the next; other files in the directory, such as a bulletin, stay. The fake and
    // exit_code hold the last visit's results.
    Screen visit_with(const std::string& keys, int security = 255) {
        fake = FakePlatform {};
        dir.write("QUORVEL.DAT", file.bytes());
        Caller caller;
        caller.security = security;
        caller.remote = 1;
        caller.com_port = 1;
        fake.type_on_line(keys);
        fake.pause(1000);
        fake.hang_up();
        exit_code = run_visit(fake, dir, caller);
        Screen screen;
        // Without the farewell find gives npos, and the whole output is drawn.
        screen.feed(fake.line_output.substr(0, fake.line_output.find(k_lost_carrier)));
        return screen;
    }

    // The texts on the menu box's rows 6 to 15.
    static std::vector<std::string> items(const Screen& screen) {
        // Trailing blanks are cut and empty rows skipped, so a menu compares by its items and
        // their order, wherever in the box they stand.
        std::vector<std::string> texts;
        for (int row = 6; row <= 15; ++row) {
            std::string text = screen.text(row, 23, 35);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (!text.empty()) texts.push_back(text);
        }
        return texts;
    }

    FileBuilder file;
    TempDir dir;
    FakePlatform fake;
    int exit_code = -1;
};

TEST_F(Menus, TheSysopsMainMenuHasSysopFunctions) {
    const std::vector<std::string> caller_items = {"I  Instructions", "C  Challenges", "P  Players", "G  Games",
                                                   "O  Options", "Q  Quit to BBS"};
    std::vector<std::string> sysop_items = caller_items;
    // Index 5 is Quit, so the new item lands between Options and Quit.
    sysop_items.insert(sysop_items.begin() + 5, "S  Sysop functions");

    Screen caller_screen = visit_with("", 10);
    EXPECT_EQ(items(caller_screen), caller_items) << caller_screen.dump();
    EXPECT_EQ(caller_screen.text(16, 31, 16), "Your Selection ?");
    EXPECT_EQ(exit_code, 100);

    Screen sysop_screen = visit_with("");
    EXPECT_EQ(items(sysop_screen), sysop_items);
}

TEST_F(Menus, KeysNotOfferedAreIgnoredAndNotEchoed) {
    // At level 10 the first four keys are not on the main menu, S being the sysop's alone; only g
    // opens the games menu.
    Screen screen = visit_with("1xS!g", 10);
    EXPECT_EQ(items(screen), (std::vector<std::string> {"Y  Scan your games", "A  Scan all games",
                                                         "S  Select one of your games", "E  Examine a game",
                                                         "Q  Quit to main menu"}));
    // What the caller's line printed after the first prompt, without
    // escape sequences: the prompt line's end, then the one echo.
    std::string printed;
    const std::string& out = fake.line_output;
    for (std::size_t i = out.find("Your Selection ?") + 16; i < out.size(); ++i) {
        // Skips to the letter that ends the sequence; the loop's own ++i then steps over that
        // letter, so the H of a cursor move is not taken for an echo.
        if (out[i] == 27) {
            while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
            continue;
        }
        if (static_cast<unsigned char>(out[i]) >= 32) printed += out[i];
    }
    // Three blanks, eight C4 bytes and one D9 byte make twelve characters, so the thirteenth is
    // the echo of g as a capital. An echoed 1, x, S or ! would stand there instead.
    EXPECT_EQ(printed.substr(0, 13), "   \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9G");
}

TEST_F(Menus, EverySubMenuShowsItsItems) {
    struct Case {
        std::string keys;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"i",
         {"I  Introduction", "E  Entering information", "C  How challenges work", "P  Information on players",
          "G  Information on games", "N  Notes and messages", "O  Description of player options",
          "S  Sysop information", "Q  Quit to main menu"}},
        {"c",
         {"Y  View your challenges", "A  View all challenges", "C  Challenge another player", "R  Retract a challenge",
          "Q  Quit to main menu"}},
        {"p", {"Y  View your statistics", "A  View all players", "Q  Quit to main menu"}},
        {"s",
         {"C  Comm set-up", "D  Delete a player", "G  Days to save completed games", "S  Set maximum number of games",
          "I  Idle time setting", "T  Daily time setting", "Q  Quit to main menu"}},
    };
    for (const Case& c : cases) {
        Screen screen = visit_with(c.keys);
        EXPECT_EQ(items(screen), c.items) << c.keys;
    }
}

TEST_F(Menus, TheHelpMenuOfACallerHasNoSysopItem) {
    Screen screen = visit_with("i", 10);
    std::vector<std::string> shown = items(screen);
    EXPECT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.back(), "Q  Quit to main menu");
}

TEST_F(Menus, TheOptionsMenuOffersTheBulletinOnlyWhileOneExists) {
    const std::vector<std::string> without = {"A  Adjust blink delay time",        "B  Black & white / color",
                                              "C  Allow yourself to be challenged", "P  Piece selection",
                                              "S  Show captured pieces with board", "T  Display time remaining",
                                              "Q  Quit to main menu"};
    std::vector<std::string> with = without;
    with.insert(with.begin() + 6, "R  Read bulletin");

    Screen plain = visit_with("or");
    EXPECT_EQ(items(plain), without);
    // The echo goes to column 48: the prompt starts at column 31, its 16 characters end at 46, and
    // a blank follows.
    EXPECT_EQ(fake.line_output.find("\x1b[16;48HR"), std::string::npos) << "R is not a key without a bulletin";

    dir.write("QUORVEL.MSG", "News\r\n");
    // The space answers the bulletin's prompt, so that o reaches the main menu.
    Screen offered = visit_with(" o"); // the bulletin is new at the start of this visit
    EXPECT_EQ(items(offered), with);
}

TEST_F(Menus, AfterTimeRemainingTheOptionsMenuAsksAgainWithoutItsItems) {
    visit_with("ot ");
    const std::string& out = fake.line_output;
    std::size_t after_t = out.find("\x1b[16;48HT");
    // Needed as a stop: searched from npos, the check that the items are absent would pass without
    // proving a thing.
    ASSERT_NE(after_t, std::string::npos);
    EXPECT_EQ(out.find("Adjust blink delay time", after_t), std::string::npos);
    EXPECT_NE(out.find("Your Selection ?", after_t), std::string::npos);
}

TEST_F(Menus, TheMenuPathStopsAt1023Keys) {
    std::string keys;
    // Gives 1200 keys, 177 more than the path holds. The first 1023 stay and the later ones are
    // dropped: had the oldest gone instead, the path would start at key 178, a Q.
    for (int i = 0; i < 600; ++i) keys += "pq";
    visit_with(keys);
    EXPECT_EQ(visit.menu_path.size(), 1023u);
    EXPECT_EQ(visit.menu_path.substr(0, 6), "PQPQPQ");
}

} // namespace
} // namespace quorvel
