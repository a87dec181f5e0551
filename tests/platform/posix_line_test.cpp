// The real caller's line: a socket passed on as a descriptor, a telnet
// connection and a pty as a terminal device, read as the visit's waits read
// it, carrier as "the other end still there", sending, the terminal raw
// while the door holds it, keys typed before the door took the line, and
// the keys that the bytes of a caller's terminal make.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/posix_line.h"
#include "support/door_setup.h"
#include "support/pty_process.h"
#include "support/visit_run.h"

namespace quorvel::platform {
namespace {

// The line hands over keys through a plain function pointer, which can carry no state, so they are
// gathered in a global. It outlives each test and has to be cleared before a new line is tried.
std::string g_received;

void collect(std::uint8_t byte) { g_received += static_cast<char>(byte); }

const std::string& received() { return g_received; }

// One wait of a visit: a poll of the line, and what has come read.
void wait_once(int timeout_ms) {
    // Without a line input_fd() is -1, which poll passes over, so the call then just waits out its
    // time.
    pollfd ready {posix_line::input_fd(), POLLIN, 0};
    // poll also reports a hang-up, not just input, so receive() gets to see the end of the line
    // and carrier() can drop.
    if (poll(&ready, 1, timeout_ms) > 0) posix_line::receive();
}

// Waits as a visit does until `wanted` keys have come or the line hung up.
bool wait_for(std::size_t wanted) {
    // At most 100 rounds of 50 ms, so about five seconds without input before the test gives up. A
    // lost carrier ends the wait sooner.
    for (int round = 0; round < 100 && received().size() < wanted && posix_line::carrier(); ++round) wait_once(50);
    return received().size() >= wanted;
}

// Waits as a visit does for the time, taking what comes.
void wait_ms(int ms) {
    // Unlike wait_for, this goes on for the whole time whatever comes, which is how a test finds
    // keys that should not have come. The cast to milliseconds rounds down, and the 1 added keeps
    // the last fraction from becoming a run of polls that do not wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
        wait_once(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1);
}

// Reads what the line sent to the caller's end within the time.
std::string sent_to(int fd, int timeout_ms = 200) {
    std::string got;
    pollfd ready {fd, POLLIN, 0};
    while (poll(&ready, 1, timeout_ms) > 0) {
        char chunk[4096];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // End of file and a read error both end the collecting; what came before is still
        // returned.
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
        // Once something has come, 50 ms of silence counts as the end of the output.
        timeout_ms = 50;
    }
    return got;
}

// Sleeps without reading the line, so bytes pile up unread. Use wait_ms where the door should be
// taking them.
void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits as a visit does until the line reports no carrier.
bool carrier_drops() {
    // Two seconds at most, in rounds of 50 ms. The line must be read in between, since that is how
    // the end is noticed.
    for (int round = 0; round < 40 && posix_line::carrier(); ++round) wait_once(50);
    return !posix_line::carrier();
}

// Each test gets a fresh pair of connected sockets: the line is opened on ends[0], and the test
// plays the caller on ends[1].
class PosixLine : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    }
    void TearDown() override {
        // The line is closed before the sockets it uses. Closing it leaves the descriptor it was
        // given open, so the test still owns both ends, and several cases can open a line on
        // ends[0] in turn. Tests that have closed the line already come through here as well.
        posix_line::close();
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
    LineChoice descriptor(int fd, LineChoice::Kind kind = LineChoice::Kind::descriptor) {
        LineChoice choice;
        choice.kind = kind;
        choice.descriptor = fd;
        return choice;
    }
    LineChoice device(const std::string& path) {
        LineChoice choice;
        choice.kind = LineChoice::Kind::device;
        choice.device = path;
        return choice;
    }
    // A failed assertion here leaves just this helper, not the test that called it. An empty
    // string is accepted and sends nothing.
    void send(const std::string& bytes) { ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    int ends[2] = {-1, -1}; // the line's end, the caller's end
};

TEST_F(PosixLine, ASocketCarriesBothWaysUntilTheCallerHangsUp) {
    ASSERT_EQ(posix_line::open(descriptor(ends[0]), collect), LineStatus::open);
    EXPECT_TRUE(posix_line::carrier());
    ASSERT_EQ(::write(ends[1], "hello", 5), 5);
    ASSERT_TRUE(wait_for(5));
    EXPECT_EQ(received(), "hello");

    EXPECT_TRUE(posix_line::write("abc", 3));
    posix_line::flush();
    // Zero filled and longer than the three bytes read, so the comparison below finds a terminated
    // string.
    char back[8] = {};
    ASSERT_EQ(::read(ends[1], back, sizeof back), 3);
    EXPECT_STREQ(back, "abc");

    ::close(ends[1]);
    // Marks the end as closed, so that TearDown does not close the number a second time when it
    // may belong to something else.
    ends[1] = -1;
    EXPECT_TRUE(carrier_drops());
}

TEST_F(PosixLine, ASocketPassedOnAsStandardInputIsAlsoWhereTheLineSends) {
    for (const LineChoice::Kind kind : {LineChoice::Kind::descriptor, LineChoice::Kind::telnet}) {
        // Standard input is kept aside and put back after each round, because the test program
        // goes on using it.
        const int saved = dup(0);
        ASSERT_EQ(dup2(ends[0], 0), 0);
        // The line is given descriptor 0 and must send on that same socket, not on standard
        // output.
        ASSERT_EQ(posix_line::open(descriptor(0, kind), collect), LineStatus::open);
        posix_line::write("abc", 3);
        posix_line::flush();
        const std::string sent = sent_to(ends[1]);
        // The line lets go of descriptor 0 before it is pointed back at the old standard input.
        posix_line::close();
        dup2(saved, 0);
        ::close(saved);
        // A telnet line sends its option offers first, so just the last three bytes are compared.
        EXPECT_EQ(sent.substr(sent.size() - 3), "abc");
    }
}

TEST_F(PosixLine, ALineThatTakesNoMoreOutputCountsAsGone) {
    ASSERT_EQ(posix_line::open(descriptor(ends[0]), collect), LineStatus::open);
    shutdown(ends[1], SHUT_RD); // the caller's end reads no more
    // The result is not checked here: the bytes may be held until the flush, and it is the next
    // write that must report the line as gone.
    posix_line::write("lost", 4);
    posix_line::flush();
    EXPECT_FALSE(posix_line::write("more", 4));
    EXPECT_FALSE(posix_line::carrier());
}

TEST_F(PosixLine, ACallerWhoHangsUpDuringALongOutputEndsItAtOnce) {
    testing::Pty pty;
    struct Case {
        const char* what;
        LineChoice choice;
        std::function<void()> hang_up; // after the caller has stopped reading
    };
    const Case cases[] = {
        {"a socket closed", descriptor(ends[0]), [&] { ::close(std::exchange(ends[1], -1)); }},
        {"a socket whose caller sends end of file", descriptor(ends[0]), [&] { shutdown(ends[1], SHUT_WR); }},
        {"a pty whose other end closes", device(pty.slave_name()), [&] { pty.close_master(); }},
    };
    // 4 << 20 is 4,194,304 bytes. Nobody reads them, so the write is still stuck when the caller
    // hangs up.
    const std::string screen(4 << 20, 'x'); // far more than the line holds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(posix_line::open(c.choice, collect), LineStatus::open);
        std::thread caller([&] {
            // The delay lets the main thread get well into the write, so the hang-up comes while
            // it waits for room and not before it starts.
            pause_ms(100);
            c.hang_up();
        });
        const auto start = std::chrono::steady_clock::now();
        posix_line::write(screen.data(), screen.size());
        posix_line::flush();
        // Joined before any check, and before the next case takes over the variables the thread
        // refers to.
        caller.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not the minute's bound";
        EXPECT_FALSE(posix_line::carrier());
        EXPECT_FALSE(posix_line::write("more", 4));
        posix_line::close();
    }
}

TEST_F(PosixLine, ADescriptorThatIsNotOpenOrADeviceThatIsNoTerminalGivesNoLine) {
    // Copied and closed again, which gives a number that was valid a moment ago but is no longer
    // open.
    int closed = dup(ends[0]);
    ::close(closed);
    EXPECT_EQ(posix_line::open(descriptor(closed), collect), LineStatus::none);
    EXPECT_EQ(posix_line::open(descriptor(closed, LineChoice::Kind::telnet), collect), LineStatus::none);

    // The first path opens without trouble but is no terminal; the second does not exist. Both
    // must end in the same answer.
    for (const char* path : {"/dev/null", "/nonexistent/ttyS9"})
        EXPECT_EQ(posix_line::open(device(path), collect), LineStatus::none) << path;
    EXPECT_EQ(posix_line::input_fd(), -1);
}

TEST_F(PosixLine, APtyIsRawWhileHeldAndGetsItsSettingsBack) {
    struct Case {
        const char* board_left_it;
        bool raw;
    };
    // The board may hand over the terminal in either state. The raw case makes sure that closing
    // brings back what was found, not some usual cooked setting.
    for (const Case c : {Case {"cooked", false}, Case {"raw", true}}) {
        SCOPED_TRACE(c.board_left_it);
        g_received.clear();
        testing::Pty caller;
        if (c.raw) testing::make_raw(caller.slave());
        const std::string before = testing::terminal_mode(caller.slave());

        ASSERT_EQ(posix_line::open(device(caller.slave_name()), collect), LineStatus::open);
        EXPECT_TRUE(posix_line::carrier());
        // Typed without Enter: a cooked terminal would hold the key back until the line was
        // complete.
        caller.type("k");
        ASSERT_TRUE(wait_for(1)) << "a key comes without Enter";
        EXPECT_EQ(received(), "k");
        // The line feed would go out as CR LF if the terminal still processed output, and an
        // echoed k would stand before the first byte, so the exact comparison below catches both.
        posix_line::write("\xC4\n\x1b[2J", 6);
        posix_line::flush();
        EXPECT_EQ(caller.read_until("[2J", 2000), "\xC4\n\x1b[2J") << "no echo, and the bytes go out unchanged";
        posix_line::close();
        EXPECT_EQ(testing::terminal_mode(caller.slave()), before);
    }
}

TEST_F(PosixLine, APtyWhoseOtherEndClosesHasNoCarrier) {
    testing::Pty caller;
    ASSERT_EQ(posix_line::open(device(caller.slave_name()), collect), LineStatus::open);
    caller.close_master();
    EXPECT_TRUE(carrier_drops());
}

TEST_F(PosixLine, KeysTypedBeforeTheLineIsTakenAreDropped) {
    testing::Pty pty;
    struct Case {
        const char* line;
        LineChoice choice;
        int caller_end;
    };
    const Case cases[] = {
        {"pty", device(pty.slave_name()), pty.master()},
        {"socket", descriptor(ends[0]), ends[1]},
        {"telnet", descriptor(ends[0], LineChoice::Kind::telnet), ends[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g_received.clear();
        // The "o" is typed while no line is open, and the pause lets it reach the line's end, so
        // that opening finds it waiting. The "k" comes right after the opening and must not be
        // dropped with it.
        ASSERT_EQ(::write(c.caller_end, "o", 1), 1);
        pause_ms(20);
        ASSERT_EQ(posix_line::open(c.choice, collect), LineStatus::open);
        ASSERT_EQ(::write(c.caller_end, "k", 1), 1);
        ASSERT_TRUE(wait_for(1));
        EXPECT_EQ(received(), "k");
        posix_line::close();
        sent_to(c.caller_end); // the telnet offers
    }
}

TEST_F(PosixLine, MoreThanTheLineTakesAtOnceArrivesWholeAndTheBoardsDescriptorStaysAsItWas) {
    testing::Pty pty;
    testing::Pty board_pty;
    struct Case {
        const char* line;
        LineChoice choice;
        int caller_end;
        int board_descriptor; // -1 for a device the door opens itself
    };
    const Case cases[] = {
        {"pty opened by the door", device(pty.slave_name()), pty.master(), -1},
        {"pty handed over", descriptor(board_pty.slave()), board_pty.master(), board_pty.slave()},
        {"socket handed over", descriptor(ends[0]), ends[1], ends[0]},
    };
    // Far more than a pty's or a socket's buffer holds.
    std::string screen(300000, ' ');
    // A repeating alphabet shows lost or swapped bytes that a screen of blanks would hide.
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The non-blocking flag belongs to the open file, which the board's descriptor shares with
        // any copy of it. Were the door to set it there, the board's own reads and writes would
        // change too, so the flags are compared during the output and again after closing.
        const int flags = c.board_descriptor >= 0 ? fcntl(c.board_descriptor, F_GETFL) : 0;
        ASSERT_EQ(posix_line::open(c.choice, collect), LineStatus::open);
        std::string got;
        // Starts out equal to flags, so a case without a board descriptor has nothing to report.
        int flags_meanwhile = flags;
        std::thread caller([&] {
            // A slow reader: the line fills up again and again.
            while (got.size() < screen.size()) {
                // The pause before each round of reading leaves the line full, so the door has to
                // wait for room many times over.
                pause_ms(1);
                got += sent_to(c.caller_end, 2000);
                if (c.board_descriptor >= 0) flags_meanwhile = fcntl(c.board_descriptor, F_GETFL);
            }
        });
        EXPECT_TRUE(posix_line::write(screen.data(), screen.size()));
        posix_line::flush();
        // The thread writes got and flags_meanwhile, so neither may be read before it has ended.
        caller.join();
        // Compared as a truth value, so that a failure prints the count and not 300,000
        // characters.
        EXPECT_TRUE(got == screen) << got.size() << " bytes came";
        posix_line::close();
        if (c.board_descriptor >= 0) {
            EXPECT_EQ(flags_meanwhile, flags) << "the board's descriptor blocks while the door holds it";
            EXPECT_EQ(fcntl(c.board_descriptor, F_GETFL), flags);
        }
    }
}

TEST_F(PosixLine, CursorKeysInPiecesAndCrLfBecomeTheKeysTheyStandFor) {
    ASSERT_EQ(posix_line::open(descriptor(ends[0]), collect), LineStatus::open);
    // Up (ESC [ A) and Down (ESC O B) make no key, ESC [ 3 ~ makes 7F, and CR LF and CR NUL each
    // make one CR, wherever the pieces are cut. The lone Escape is dropped, and the "[A" after it
    // counts as two keys. That leaves a, 7F, b, CR, c, CR, d, [ and A, the nine waited for.
    std::thread caller([&] {
        for (const std::string& piece :
             {std::string("a\x1b"), std::string("["), std::string("A"), std::string("\x1bO"), std::string("B\x1b[3"),
              std::string("~b\r"), std::string("\n"), std::string("c\r"), std::string("\0d", 2)}) {
            send(piece);
            // Pieces 15 ms apart must still be joined into one sequence, while the 150 ms further
            // down must be too long for that. The door's limit has to lie between the two.
            pause_ms(15);
        }
        send("\x1b"); // Escape alone, then a while later "[A" typed as two keys
        pause_ms(150);
        send("[A");
    });
    const bool came = wait_for(9);
    // The thread is joined before the assertion, because leaving the test with it still running
    // would end the whole program.
    caller.join();
    ASSERT_TRUE(came);
    EXPECT_EQ(received(), "a\x7f" "b\rc\rd[A");
}

TEST_F(PosixLine, ACursorKeySplitAcrossReadsIsOneKeyWhileTheDoorIsBusyAfterIt) {
    ASSERT_EQ(posix_line::open(descriptor(ends[0]), collect), LineStatus::open);
    send("k\x1b");
    std::thread caller([&] {
        pause_ms(10);
        send("[A");
    });
    // Returns as soon as the first bytes are there: the k, and an Escape whose sequence is not
    // complete yet.
    wait_once(1000);
    caller.join();
    // By the next read the Escape is older than the limit for a lone one, but "[A" came 10 ms
    // after it and has been waiting unread. The door must look at what has arrived before it
    // decides by the clock, or "[A" would turn up as two keys.
    pause_ms(200); // the door is busy with the k
    wait_ms(20);
    EXPECT_EQ(received(), "k");
}

// A scripted telnet client on the caller's end: what the door sends it and
// the keys its bytes make.
class TelnetLine : public PosixLine {
protected:
    void open_line(bool utf8 = false) {
        LineChoice choice = descriptor(ends[0], LineChoice::Kind::telnet);
        choice.utf8 = utf8;
        ASSERT_EQ(posix_line::open(choice, collect), LineStatus::open);
    }
    // Everything the door sent since the last call, after a flush.
    std::string answers() {
        // The flush makes sure that replies still held by the line are sent before the caller's
        // end is read. Tests also call this after closing the line, to empty the socket for the
        // next case.
        posix_line::flush();
        return sent_to(ends[1], 100);
    }
};

// Holds no zero byte inside, so it can be compared as an ordinary C string.
constexpr char k_offers[] = "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f"; // WILL ECHO, WILL SGA, DO NAWS

TEST_F(TelnetLine, OffersCharacterModeAndTakesOnlyTheCallersData) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces; // written apart
        std::string keys;
        std::string answers;
    };
    // The window size is two 16-bit numbers, high byte first: 00 50 is 80 columns and 00 18 is 24
    // rows. The explicit length of 9 is needed because of the zero bytes.
    const std::string naws = std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9);
    // An option the client offers unasked (FF FB, WILL) is answered with DONT (FF FE) and the same
    // option number, so WILL 20 gives FF FE 20. Its refusals of the door's own offers get no
    // answer, since replying to those could go back and forth without end. A bare LF stays as it
    // is; just the one after a CR is swallowed. Strings are split after some hex escapes because a
    // following "b" or "e" would be read as another hex digit.
    const Case cases[] = {
        {"a window size at the main menu", {"x" + naws + "y"}, "xy", ""},
        {"an option offer split across two writes", {"a\xff", "\xfb", "\x20" "b"}, "ab", "\xff\xfe\x20"},
        {"two option offers in a name", {"Jo\xff\xfb\x18\xff\xfb\x27" "e"}, "Joe", "\xff\xfe\x18\xff\xfe\x27"},
        {"a data byte 255", {"a\xff\xff" "b"}, "a\xff" "b", ""},
        {"Enter as CR NUL and as CR LF", {std::string("1\r\0" "2\r\n3\n", 8)}, "1\r2\r3\n", ""},
        {"a subnegotiation of 10 000 bytes",
         {"\xff\xfa\x18" + std::string(10000, 'q') + "\xff\xf0" "k"}, "k", ""},
        {"a subnegotiation left open swallows what follows it", {"\xff\xfa\x18\x00", "xyz", "\xff\xf0" "m"}, "m", ""},
        {"a client that refuses everything",
         {"\xff\xfe\x01\xff\xfe\x03\xff\xfc\x1f" "q"}, "q", ""},
        {"a cursor key", {"\x1b[A\x1bOBz"}, "z", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_received.clear();
        open_line();
        // The offers are taken off the socket before the client speaks, so what is read later is
        // the answers alone.
        EXPECT_EQ(answers(), k_offers);
        for (const std::string& piece : c.pieces) {
            send(piece);
            // Time for the door to read this piece by itself, so a command cut in two really
            // reaches it in two reads.
            wait_ms(10);
        }
        ASSERT_TRUE(wait_for(c.keys.size()));
        // The keys expected are there already; the extra time lets any surplus ones show.
        wait_ms(20);
        EXPECT_EQ(received(), c.keys);
        EXPECT_EQ(answers(), c.answers);
        posix_line::close();
    }
}

TEST_F(TelnetLine, WhatCameUnreadIsDroppedAndItsNegotiationsAreStillAnswered) {
    open_line();
    answers();
    send("yy\xff\xfb\x20" "n"); // typed ahead of a prompt, with WILL TERMINAL-SPEED among it
    pause_ms(20);
    // Dropping removes the typed y, y and n but still has to go through the telnet commands among
    // them. If the offer were thrown away too, the client would be left waiting for its answer.
    posix_line::drop_input();
    send("k");
    ASSERT_TRUE(wait_for(1));
    EXPECT_EQ(received(), "k");
    EXPECT_EQ(answers(), "\xff\xfe\x20");
}

TEST_F(TelnetLine, DataByte255IsSentDoubled) {
    open_line();
    answers();
    // Three bytes go in and four come out: a single FF would be taken by the client as the start
    // of a command.
    posix_line::write("a\xff" "b", 3);
    EXPECT_EQ(answers(), "a\xff\xff" "b");
}

TEST_F(TelnetLine, TheWindowSizeIsWhatTheClientReports) {
    struct Case {
        const char* what;
        std::string reply; // to DO NAWS
        WindowSize window;
    };
    // Each reply is WILL NAWS followed by the size itself: 00 84 is 132 and 00 2B is 43. In the
    // last one FF FF stands for a single byte 255, so the value is 00 FF and the string is one
    // byte longer. A size of 0 x 0 is an answer like the others and must end the wait as well.
    const Case cases[] = {
        {"132 x 43", std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\x84\x00\x2b\xff\xf0", 12), {132, 43}},
        {"0 x 0", std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0", 12), {0, 0}},
        {"a size byte 255, doubled", std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0", 13),
         {255, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_line();
        send(c.reply);
        const auto start = std::chrono::steady_clock::now();
        // Nothing has read the line since the reply was sent, so window_size() has to take it in
        // by itself.
        const WindowSize window = posix_line::window_size();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "an answer ends the wait";
        EXPECT_EQ(window.columns, c.window.columns);
        EXPECT_EQ(window.rows, c.window.rows);
        posix_line::close();
        answers();
    }
}

TEST_F(TelnetLine, AClientThatRefusesOrNeverAnswersHasNoWindowSizeAfterAWhile) {
    // The first reply is WONT NAWS, a plain refusal; the empty one stands for a client that stays
    // silent.
    for (const char* reply : {"\xff\xfc\x1f", ""}) {
        g_received.clear();
        open_line();
        send(reply);
        const WindowSize window = posix_line::window_size(50); // a while of 50 ms instead of two seconds
        EXPECT_EQ(window.columns, 0);
        EXPECT_EQ(window.rows, 0);
        // Waiting for a size that does not come must leave the line in order, with the next key
        // arriving as usual.
        send("k");
        ASSERT_TRUE(wait_for(1));
        EXPECT_EQ(received(), "k");
        posix_line::close();
        answers();
    }
}

TEST_F(TelnetLine, AUtf8CallerGetsGlyphsAndTypesCodePage437) {
    open_line(true);
    answers();
    posix_line::write("\xDA\xC4\xBF\x1E", 4);
    EXPECT_EQ(answers(), "┌─┐▲");
    // The é becomes the single byte 82. The euro sign and the four-byte character have no place in
    // the code page and vanish whole, while the cut-off C3 and E9 vanish without taking the x or y
    // after them along. Three keys are left: 82, x and y.
    send("é€\xC3x😀\xE9y"); // a letter of code page 437, one it lacks, a broken one, four bytes, a stray byte
    ASSERT_TRUE(wait_for(3));
    wait_ms(20);
    EXPECT_EQ(received(), "\x82xy");
}

TEST(SerialPortByAddress, TheDriversReportNamesTheDevice) {
    testing::TempDir sysfs;
    // The folder copies the layout of the system's terminal list, one folder for each device with
    // its address in a file named port. ttyUSB0 has an address that no ttyS device has, so finding
    // nothing at 3E8 shows that the device's name counts too.
    const std::pair<const char*, const char*> ports[] = {
        {"ttyS0", "0x3F8"}, {"ttyS1", "0x2F8"}, {"ttyS4", "0x0"}, {"ttyUSB0", "0x3E8"}};
    for (const auto& [name, port] : ports) {
        std::filesystem::create_directory(sysfs.file(name));
        sysfs.write(std::string(name) + "/port", std::string(port) + "\n");
    }
    EXPECT_EQ(posix_line::device_at_port(sysfs.path(), 0x2F8), "/dev/ttyS1");
    EXPECT_EQ(posix_line::device_at_port(sysfs.path(), 0x3F8), "/dev/ttyS0");
    EXPECT_EQ(posix_line::device_at_port(sysfs.path(), 0x3E8), "") << "only serial ports count";
    // A list that does not exist gives an empty name, the same as an address nobody has.
    EXPECT_EQ(posix_line::device_at_port(sysfs.path() + "absent", 0x3F8), "");
}

} // namespace
} // namespace quorvel::platform
