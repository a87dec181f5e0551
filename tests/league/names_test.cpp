// Addresses, tags, league names, packet file names and join codes as the
// sysop types them and the mailer carries them.
#include <gtest/gtest.h>

#include "league/boards.h"
#include "league/join_code.h"
#include "league/packet_names.h"

namespace quorvel::league {
namespace {

TEST(Names, AddressesAreFtnAddresses) {
    // The limits show at both ends: 65535 passes in each numeric part while 65536 is refused
    // below, and net and node may be 0 though a zone of 0 may not.
    for (const char* good : {"21:1/100", "21:1/100@league", "2:5020/999.1@fidonet", "1:0/0", "65535:65535/65535.65535"})
        EXPECT_EQ(address_fault(good), "") << good;
    // Nothing is trimmed before the check: a leading space or a trailing newline is itself a
    // fault.
    for (const char* bad : {"", "21", "21:1", "21:1/", "0:1/100", "21:1/100.", "21:1/100@", "21:1/100@toolongdomain",
                            "21:1/100@le ague", "21:1/65536", " 21:1/100", "21:1/100\n"})
        EXPECT_NE(address_fault(bad), "") << bad;
}

TEST(Names, TagsAndLeagueNames) {
    // Three to eight letters or digits, so the lists try lengths 2, 3, 8 and 9; lower case passes
    // here, and tag_of is what turns it into capitals.
    for (const char* good : {"ABC", "alpha", "B01", "12345678"}) EXPECT_EQ(tag_fault(good), "") << good;
    for (const char* bad : {"AB", "123456789", "AL PHA", "AL-PHA", ""}) EXPECT_NE(tag_fault(bad), "") << bad;
    EXPECT_EQ(tag_of("alpha"), "ALPHA");
    for (const char* good : {"SPRING27", "a", "spring-27", "ABCDEFGHIJKLMNOP"})
        EXPECT_EQ(league_name_fault(good), "") << good;
    // Seventeen characters is one too many; a hyphen is allowed in a league name, unlike in a tag.
    for (const char* bad : {"", "SPRING 27", "ABCDEFGHIJKLMNOPQ", "x/y"}) EXPECT_NE(league_name_fault(bad), "") << bad;
}

TEST(Names, PacketFilesAreNamedFromTheCounterInBase36) {
    EXPECT_EQ(packet_file_name(1), "00000001.QVL");
    EXPECT_EQ(packet_file_name(36), "00000010.QVL");
    // Eight base 36 digits end at 36^8 - 1 = 2821109907455; the next counter throws rather than
    // wrap round to an earlier name.
    EXPECT_EQ(packet_file_name(2821109907455), "ZZZZZZZZ.QVL");
    EXPECT_THROW(packet_file_name(2821109907456), std::length_error);
    // Either case is accepted, as is a numeric suffix after the extension, but a bare dot or a
    // letter there is not.
    for (const char* name : {"00000001.QVL", "0000001a.qvl", "ZZZZZZZZ.Qvl", "00000001.QVL.1", "00000001.QVL.12"})
        EXPECT_TRUE(is_packet_file_name(name)) << name;
    for (const char* name : {".00000001.QVL", "00000001.PKT", "0000001.QVL", "00000001.QVL.", "00000001.QVL.x",
                             "00000001.QVLX", "0000-001.QVL", "00000001.su0", "00000001.QV"})
        EXPECT_FALSE(is_packet_file_name(name)) << name;
}

TEST(Names, AJoinCodeCarriesTheLinkAndRefusesAnyTypo) {
    const JoinCode code {"SPRING27", {"21:1/100@league", "HUB"}, {"21:1/200@league", "ALPHA"}, new_key()};
    const std::string text = join_code_text(code);
    EXPECT_EQ(text.rfind("QVL1-", 0), 0u);
    EXPECT_EQ(text.find_first_of(" \t\n/+="), std::string::npos) << text;
    const auto read = read_join_code(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->league, "SPRING27");
    EXPECT_EQ(read->hub, code.hub);
    EXPECT_EQ(read->board, code.board);
    EXPECT_EQ(read->key, code.key);
    // Starts past the five characters of "QVL1-" and tries every third one; an 'A' becomes 'B', so
    // the typo always differs from the real code.
    for (std::size_t i = 5; i < text.size(); i += 3) {
        std::string typo = text;
        typo[i] = typo[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(read_join_code(typo)) << typo;
    }
    EXPECT_FALSE(read_join_code(text.substr(0, text.size() - 1)));
    EXPECT_FALSE(read_join_code("QVL1-"));
    EXPECT_FALSE(read_join_code(text.substr(5)));
}

} // namespace
} // namespace quorvel::league
