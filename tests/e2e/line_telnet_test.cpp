// Visits over a telnet line (QUORVEL_LINE=telnet:N): Debian's telnet client
// in a pty, driven as a caller drives it, and a scripted client that sends
// what clients and broken clients send: negotiations split across writes,
// option offers in the middle of typing, window sizes, subnegotiations long
// and left open, refusals, cursor keys, and a hang-up halfway through.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "datafile/data_file_fixture.h"
#include "support/door_setup.h"
#include "support/line_visit.h"
#include "support/pty_process.h"

namespace quorvel {
namespace {

using namespace testing;

// Runs the door against two kinds of telnet peer. One test connects the real telnet client over a
// loopback socket, hands the accepted connection to the door by its descriptor number, plays one
// move and reads the result back from the data file. The others send raw bytes through LineVisit
// and judge the door by its screen, its replies and its exit code: 0 after a normal quit, 100 for
// a lost caller, 1 for a display that is too small. A screen can be compared only once pending
// output has been drained, or late text would look like a reaction to the bytes sent.
const std::string k_offers = "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f"; // WILL ECHO, WILL SGA, DO NAWS

// A window-size report of the client.
std::string naws(int columns, int rows) {
    // Each dimension goes out as two bytes, high byte first: 80 x 24 becomes 00 50 00 18. Telnet
    // wants a data byte of 255 doubled, which is not done here, so a size must not contain one.
    const std::string size = {char(columns >> 8), char(columns & 0xFF), char(rows >> 8), char(rows & 0xFF)};
    // WILL NAWS comes first, then the subnegotiation that carries the size, closed by IAC SE:
    // twelve bytes in all.
    return std::string("\xff\xfb\x1f\xff\xfa\x1f", 6) + size + "\xff\xf0";
}

TEST(LineTelnet, DebiansTelnetClientPlaysAMoveWithSingleKeys) {
    TempDir dir;
    prepare_game_visit(dir);
    // No screen size in the door file: the client's window size is used.
    const Caller bert {.user_number = k_black_player, .name = "Bert Black", .width = 0, .height = 0, .security = 10,
                       .remote = 1};
    dir.write("chain.txt", chain_text(bert));

    // Close-on-exec keeps the listening socket out of the programs started below.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the kernel picks a free one at bind and getsockname reads it back
    // for the client's command line.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Must come before the client starts: the backlog then holds its connection until accept,
    // where otherwise it would be refused.
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    Pty terminal(24, 80); // the caller's terminal, in which telnet runs
    ProgramProcess client("telnet", {"127.0.0.1", std::to_string(ntohs(address.sin_port))}, terminal,
                          {{"TERM", "ansi"}});
    // Accepted without close-on-exec, because the door is told this very descriptor number in
    // QUORVEL_LINE and must find it open.
    const int connection = accept(listener, nullptr, nullptr); // inherited by the door
    ASSERT_GE(connection, 0);
    ::close(listener);
    Pty console(25, 80);
    ProgramProcess door(dir.file("quorvel"), {dir.file("chain.txt")}, console,
                        {{"QUORVEL_LINE", "telnet:" + std::to_string(connection)}});
    ::close(connection);

    // Reads the caller's terminal until the text has come after what was read before.
    std::size_t read = 0;
    // The search starts behind the last match, since prompts such as "Your Selection ?" come more
    // than once and an old one would otherwise count as the new one.
    auto wait_for = [&](const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            // The console must be emptied too: a pty holds a limited amount of output, and a door
            // blocked on writing there would send the caller nothing more.
            console.drain(0);
            const std::size_t at = terminal.drain(20).find(text, read);
            if (at != std::string::npos) {
                read = at + text.size();
                return true;
            }
        }
        Screen seen;
        seen.feed(terminal.received());
        ADD_FAILURE() << "never came: " << text << "\n" << seen.dump();
        return false;
    };
    auto answer = [&](const std::string& prompt, const std::string& keys) {
        if (wait_for(prompt)) terminal.type(keys);
    };

    answer("Your Selection ?", "`"); // a key no menu takes: the client must not show it
    terminal.drain(300);
    EXPECT_EQ(terminal.received().find('`'), std::string::npos) << "the client echoes nothing itself";
    terminal.type("t");
    answer("(Q)uit ", "m");
    answer("Move from : ", "a3b4");
    answer("Is this move OK? (Y/N) ", "y");
    answer("(Q)uit ", "q");
    // Sends no key; it moves the search past the menu's text so that the next prompt matched is
    // the one below this menu.
    answer("Q  Quit to BBS", "");
    answer("Your Selection ?", "q");
    int code = -1;
    // Both terminals go on being read while the door shuts down, so that its last output cannot
    // block it. The code stays -1 until the door has ended.
    for (int i = 0; i < 500 && code == -1; ++i) {
        code = door.wait(20);
        console.drain(0);
        terminal.drain(0);
    }
    EXPECT_EQ(code, 0);
    // Read from the file after the door's exit: black's one move is stored and the turn has passed
    // to red.
    const GameRecord game = record_at<GameRecord>(dir.read("QUORVEL.DAT"), k_game_record);
    EXPECT_EQ(game.move_count, 1);
    EXPECT_EQ(game.to_move, 'R');
    expect_file_sound(dir);
}

// The scripted client on a visit that stops at the file-error notice.
class ScriptedTelnet : public ::testing::Test {
protected:
    // The visit starts here and not in a constructor, because the directory has to be filled
    // before the door runs in it.
    void SetUp() override {
        prepare_notice_visit(dir, Caller {.com_port = 0});
        visit = std::make_unique<LineVisit>(dir, Caller {.com_port = 0},
                                            LineVisitOptions {.line = LineVisitOptions::Line::telnet});
    }
    // Nothing the caller sent opened anything: the screen is as it was.
    void expect_unchanged(const std::string& what) {
        // Takes the screen as read so far; a caller with output still on its way must drain first,
        // or the rest of that output counts as a change.
        const std::string before = visit->screen().dump();
        visit->drain(300);
        EXPECT_EQ(visit->screen().dump(), before) << what;
    }
    // Declared before the visit so that it is destroyed after it, and the directory outlives the
    // running door.
    TempDir dir;
    std::unique_ptr<LineVisit> visit;
};

TEST_F(ScriptedTelnet, NoNegotiationOrSequenceIsEverAKey) {
    ASSERT_TRUE(visit->wait_for(k_offers));
    // IAC alone in one write, its command and option in the next: the door has to keep its place
    // in the sequence between reads.
    visit->send("\xff");
    visit->send(std::string("\xfd\x01", 2)); // DO ECHO, split
    // Seven bytes are the six of the header and the high byte of the width; the second write
    // brings 50 00 18 and the closing IAC SE.
    visit->send(naws(80, 24).substr(0, 7));   // a window size, split inside its subnegotiation
    visit->send(naws(80, 24).substr(7));
    ASSERT_TRUE(visit->wait_for("Spacebar to continue"));
    // Option 32 has the same byte value as a space, the key this prompt waits for, so an option
    // byte taken for typing would move the visit on.
    visit->send("\xff\xfb\x20"); // WILL TERMINAL-SPEED
    expect_unchanged("an option offer is no space bar");
    EXPECT_NE(visit->received().find("\xff\xfe\x20"), std::string::npos) << "refused as the protocol says";
    visit->send(" ");
    ASSERT_TRUE(visit->wait_for("Your Selection ?"));

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases run in this order on one visit, and the fourth closes the subnegotiation that the
    // third leaves open. In the first, 'P' is 0x50, the low byte of a width of 80; its explicit
    // length keeps the zero bytes. The second is filled with 'g', a key that this menu takes.
    const Case at_the_menu[] = {
        {"a window-size report holding 'P'", std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9)},
        {"a subnegotiation of 10 000 bytes", "\xff\xfa\x18" + std::string(10000, 'g') + "\xff\xf0"},
        {"a subnegotiation left open swallows keys", "\xff\xfa\x18\x00pcg"},
        {"until it is closed", "\xff\xf0"},
        {"cursor keys and function keys", "\x1b[A\x1bOB\x1b[1;5C\x1bOP\x1b[15~\x1b[3~"},
        {"a refusal of everything", "\xff\xfe\x01\xff\xfe\x03\xff\xfc\x1f"},
    };
    for (const Case& c : at_the_menu) {
        visit->send(c.bytes);
        expect_unchanged(c.what);
    }

    visit->type("g");
    ASSERT_TRUE(visit->wait_for("A  Scan all games"));
    // The text waited for may arrive before the rest of the menu, which would then show up as a
    // change.
    visit->drain();
    // The sequence ends in 'A', which is a choice of this menu.
    visit->send("\x1b[A"); // Up
    expect_unchanged("Up is not A");
    visit->type("q");
    ASSERT_TRUE(visit->wait_for("Your Selection ?"));
    visit->type("c");
    ASSERT_TRUE(visit->wait_for("Your Selection ?"));
    visit->type("c");
    ASSERT_TRUE(visit->wait_for("like to challenge?"));
    // Two option offers fall inside the name, and the doubled 0xff is telnet's escape for a single
    // data byte of 255, which must not show in the name either. The literal is broken before "e"
    // because e is a hex digit and would be read as part of \x27.
    visit->send(std::string("Jo\xff\xfb\x18\xff\xfb\x27" "e\xff\xff" "x\x1b[3~\r\0", 19));
    ASSERT_TRUE(visit->wait_for("currently playing check!"));
    const Screen seen = visit->screen();
    EXPECT_TRUE(seen.find_row("  Joe  ")) << "the name as typed, with the x deleted\n" << seen.dump();
    visit->type(" q");
    ASSERT_TRUE(visit->wait_for("Your Selection ?"));
    visit->type("q");
    visit->answer("Y/N", "y");
    EXPECT_EQ(visit->end(), 0);
}

TEST(LineTelnetWindow, TheClientsWindowIsUsedWhereTheDoorFileGivesNone) {
    struct Case {
        const char* what;
        int door_width, door_height;
        std::string reply;
        bool runs;
    };
    // Zeros in the door file mean that it gives no size. The 20 x 10 report appears twice: without
    // a size in the door file it stops the visit, with 80 x 24 there it is overruled.
    const Case cases[] = {
        {"80 x 24 reported", 0, 0, naws(80, 24), true},
        {"132 x 50 reported", 0, 0, naws(132, 50), true},
        {"0 x 0 reported: 80 x 24", 0, 0, naws(0, 0), true},
        {"20 x 10 reported", 0, 0, naws(20, 10), false},
        {"none reported: 80 x 24", 0, 0, "\xff\xfc\x1f", true},
        {"the door file's 80 x 24 holds", 80, 24, naws(20, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Caller caller {.width = c.door_width, .height = c.door_height, .com_port = 0};
        prepare_notice_visit(dir, caller);
        LineVisit visit(dir, caller, LineVisitOptions {.line = LineVisitOptions::Line::telnet});
        ASSERT_TRUE(visit.wait_for(k_offers));
        visit.send(c.reply);
        // A visit that runs waits at the notice until the test hangs up; one that is refused ends
        // by itself with 1.
        if (c.runs) {
            EXPECT_TRUE(visit.wait_for("Spacebar to continue"));
            visit.hang_up();
            EXPECT_EQ(visit.end(), 100);
        } else {
            EXPECT_EQ(visit.end(), 1);
            EXPECT_TRUE(visit.screen().find_row("QUORVEL: A 24 x 80 ANSI display is required!")) << visit.screen().dump();
        }
    }
}

TEST(LineTelnetHangUp, AHangUpHalfwayThroughASequenceOrANegotiationIsALostCaller) {
    // An escape sequence, a window-size subnegotiation and a bare IAC, each broken off. The second
    // needs its length of 4 to keep the zero byte.
    for (const std::string& half : {std::string("\x1b["), std::string("\xff\xfa\x1f\x00", 4), std::string("\xff")}) {
        TempDir dir;
        prepare_notice_visit(dir, Caller {.com_port = 0});
        LineVisit visit(dir, Caller {.com_port = 0}, LineVisitOptions {.line = LineVisitOptions::Line::telnet});
        const std::string console_mode = terminal_mode(visit.console().slave());
        ASSERT_TRUE(visit.wait_for("Spacebar to continue"));
        visit.send(half);
        // Gives the door time to read the half sequence, so that the hang-up finds it waiting for
        // the remainder.
        visit.drain(50);
        visit.hang_up();
        EXPECT_EQ(visit.end(), 100);
        Screen local(25, 80);
        local.feed(visit.console().received());
        EXPECT_TRUE(local.find_row("QUORVEL: lost carrier, exiting")) << local.dump();
        EXPECT_EQ(terminal_mode(visit.console().slave()), console_mode) << "the local terminal is restored";
    }
}

} // namespace
} // namespace quorvel
