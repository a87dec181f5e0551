// The keys in what a terminal sends: cursor and function keys dropped
// whole however they arrive, Delete as byte 127, Escape alone dropped, a
// NUL dropped, CR LF one Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_reader.h"

namespace quorvel::platform {
namespace {

// Bytes that arrive `after_ms` after the piece before them.
struct Piece {
    // Applies to the first byte of the piece; the rest of the piece arrives in the same
    // millisecond.
    int after_ms;
    std::string bytes;
};

// Feeds the pieces one byte at a time on a made-up clock, so long gaps cost no real time. A result
// of 0 from feed means the byte made no key, and nothing is added.
std::string keys_of(const std::vector<Piece>& pieces) {
    KeyReader reader;
    std::string keys;
    std::int64_t now = 1000;
    for (const Piece& piece : pieces) {
        now += piece.after_ms;
        for (char byte : piece.bytes)
            if (int key = reader.feed(static_cast<unsigned char>(byte), now)) keys += static_cast<char>(key);
    }
    return keys;
}

TEST(KeyReader, SequencesAreDroppedWholeAndDeleteErases) {
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string keys;
    };
    // Gaps of 20 or 30 ms keep a sequence going; after 200 ms it is given up and the next bytes
    // are ordinary keys, so "[A" arrives as two. Only parameter 3 ending in "~" makes Delete, with
    // or without a modifier: 33, 13 and "3A" do not. A second Escape starts a new sequence, and a
    // control key inside one still comes through.
    const Case cases[] = {
        {"cursor up and down, both forms", {{0, "a\x1b[A\x1bOBb"}}, "ab"},
        {"Home, End, Insert, PgUp, PgDn", {{0, "\x1b[1~\x1b[4~\x1b[H\x1b[F\x1b[2~\x1b[5~\x1b[6~x"}}, "x"},
        {"with a modifier", {{0, "\x1b[1;5C\x1b[1;2A\x1b[5;3~y"}}, "y"},
        {"F1 to F12", {{0, "\x1bOP\x1bOS\x1b[15~\x1b[24~\x1b[11~\x1b[[A\x1b[[Ez"}}, "z"},
        {"Delete", {{0, "ab\x1b[3~"}}, "ab\x7f"},
        {"Delete with a modifier", {{0, "\x1b[3;5~"}}, "\x7f"},
        {"not Delete", {{0, "\x1b[33~\x1b[13~\x1b[3A"}}, ""},
        {"a sequence in pieces", {{0, "\x1b"}, {30, "O"}, {30, "B"}, {30, "k"}}, "k"},
        {"Delete in pieces", {{0, "\x1b["}, {20, "3"}, {20, "~"}}, "\x7f"},
        {"Escape alone, then keys", {{0, "\x1b"}, {200, "[A"}}, "[A"},
        {"a sequence cut off, then keys", {{0, "\x1b[1;"}, {200, "5C"}}, "5C"},
        {"Escape before a letter", {{0, "\x1bx\x1b\x1b[Ay"}}, "xy"},
        {"a control key inside a sequence", {{0, "\x1b[1\r"}}, "\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.pieces), c.keys) << c.what;
}

TEST(KeyReader, CrLfAndCrNulAreOneEnterAndNulIsNoKey) {
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string keys;
    };
    // An LF is dropped only directly after a CR, however late it comes: 300 ms makes no
    // difference. A cursor key between the two breaks the pair, and the LF then counts as a key.
    // Strings with a NUL need their length given, or they would end there.
    const Case cases[] = {
        {"CR LF", {{0, "one\r\ntwo\r\n"}}, "one\rtwo\r"},
        {"CR LF apart", {{0, "one\r"}, {300, "\n"}}, "one\r"},
        {"CR NUL", {{0, std::string("a\r\0b", 4)}}, "a\rb"},
        {"a bare LF", {{0, "a\nb\n"}}, "a\nb\n"},
        {"CR CR LF", {{0, "\r\r\n"}}, "\r\r"},
        {"NUL between keys", {{0, std::string("x\0\0y", 4)}}, "xy"},
        {"LF after a sequence after CR", {{0, "\r\x1b[A\n"}}, "\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.pieces), c.keys) << c.what;
}

TEST(KeyReader, KnowsWhenASequenceIsUnderWay) {
    KeyReader reader;
    // Escape alone already counts as a sequence under way, although no key has come of it; the
    // final letter ends it.
    EXPECT_EQ(reader.feed(27, 0), 0);
    EXPECT_TRUE(reader.in_sequence());
    EXPECT_EQ(reader.feed('[', 1), 0);
    EXPECT_TRUE(reader.in_sequence());
    EXPECT_EQ(reader.feed('A', 2), 0);
    EXPECT_FALSE(reader.in_sequence());
}

} // namespace
} // namespace quorvel::platform
