// The file that keeps the endgame tables between visits: the house's first
// reply on a board writes it, a later one reads it; one that is damaged,
// cut short, of another format or no file of its own is never trusted, and
// the reply comes all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "datafile/data_file_fixture.h"
#include "house/reply.h"
#include "platform/files.h"
#include "support/house_game.h"
#include "support/scripted_visit.h"
#include "support/tables_file.h"

namespace quorvel {
namespace {

using namespace testing;

const std::string k_tables = house::k_tables_file_name;

// Ann moves against the house in `dir`, whose tables file the case laid
// out; the house's reply must come in the visit.
void move_and_see_the_reply(const TempDir& dir, const std::string& what) {
    std::filesystem::create_symlink(QUORVEL_BINARY, dir.file("quorvel"));
    dir.write("QUORVEL.DAT", house_game_file());
    const Outcome outcome = play(dir, k_move_against_house);
    EXPECT_EQ(outcome.status, 0) << what;
    EXPECT_EQ(outcome.answered, k_move_against_house.steps.size()) << what;
    EXPECT_EQ(record_at<GameRecord>(dir.read("QUORVEL.DAT"), 3).move_count, 2) << what << ": Ann's move and the reply";
}

struct Found {
    const char* what;
    std::string (*bytes)(); // the file the visit finds
};
void PrintTo(const Found& found, std::ostream* out) { *out << found.what; }

std::string one_byte_changed() {
    std::string bytes = tables_file_bytes();
    bytes[bytes.size() / 2] ^= 0x01;
    return bytes;
}
std::string cut_short() { return tables_file_bytes().substr(0, tables_file_bytes().size() / 2); }
std::string older_format() {
    std::string bytes = tables_file_bytes();
    bytes[8] = static_cast<char>(bytes[8] - 1); // the version, after "QVTABLES"
    return bytes;
}
std::string empty() { return ""; }
std::string foreign() { return "QUORVEL.EGT is a name anyone may give a file\n"; }

class TablesFileFound : public ::testing::TestWithParam<Found> {};

TEST_P(TablesFileFound, IsReplacedByTheTablesWhole) {
    const TempDir dir;
    dir.write(k_tables, GetParam().bytes());
    move_and_see_the_reply(dir, GetParam().what);
    EXPECT_TRUE(dir.read(k_tables) == tables_file_bytes()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(HouseTables, TablesFileFound,
                         ::testing::Values(Found {"one byte changed", one_byte_changed}, Found {"cut short", cut_short},
                                           Found {"an older format", older_format}, Found {"empty", empty},
                                           Found {"another file", foreign}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::erase(name, ' ');
                             return name;
                         });

TEST(HouseTables, TheFirstReplyWritesTheFileAndALaterOneKeepsIt) {
    const TempDir dir;
    move_and_see_the_reply(dir, "no file yet");
    ASSERT_TRUE(dir.exists(k_tables));
    EXPECT_TRUE(dir.read(k_tables) == tables_file_bytes());

    const TempDir again;
    std::filesystem::copy_file(dir.file(k_tables), again.file(k_tables));
    const auto copied = std::filesystem::last_write_time(again.file(k_tables));
    move_and_see_the_reply(again, "the file there");
    EXPECT_EQ(std::filesystem::last_write_time(again.file(k_tables)), copied) << "read, not written again";
}

TEST(HouseTables, ALinkInItsPlaceIsNotFollowed) {
    const TempDir dir;
    dir.write("elsewhere", tables_file_bytes());
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file(k_tables));
    move_and_see_the_reply(dir, "a link");
    EXPECT_TRUE(dir.read("elsewhere") == tables_file_bytes()) << "the link's target is left as it was";
    EXPECT_EQ(platform::entry_kind(dir.file(k_tables)), platform::Entry::regular) << "the link is replaced";
    EXPECT_TRUE(dir.read(k_tables) == tables_file_bytes());
}

TEST(HouseTables, WithoutAFileTheHouseStillReplies) {
    const TempDir dir;
    std::filesystem::create_directory(dir.file(k_tables)); // no file can be read or written there
    move_and_see_the_reply(dir, "a folder in its place");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(k_tables)));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".quorvel-new-", 0), std::string::npos)
            << "no temporary file left: " << entry.path();
}

} // namespace
} // namespace quorvel
