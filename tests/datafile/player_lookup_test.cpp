// Lookups by user number while the player list changes under them: each
// finds the first player record of the number on the list as it stands,
// though the walks go on from where the last one stopped.
#include <gtest/gtest.h>

#include "data_file_fixture.h"
#include "datafile/player_lookup.h"

namespace quorvel {
namespace {

using namespace testing;
using namespace datafile;

class PlayerLookup : public DataFileTest {
protected:
    // The record found for the number, 0 for none.
    int found(int user_number) {
        PlayerRecord player {};
        return find_player_by_number(visit_store(), user_number, player) ? player.record_number : 0;
    }
};

TEST_F(PlayerLookup, FindsTheFirstPlayerOfTheNumberAsTheListStandsNow) {
    FileBuilder file;
    for (int user : {1, 2, 3, 4, 5, 4}) file.add(make_player(user, ("Player " + std::to_string(user)).c_str()));
    open(file);

    EXPECT_EQ(found(5), 5);
    EXPECT_EQ(found(2), 2) << "met on the way";
    EXPECT_EQ(found(4), 4) << "the first of two";
    EXPECT_EQ(found(9), 0);
    EXPECT_EQ(found(0), 0);

    PlayerRecord added = make_player(9, "Player 9");
    visit_store().add(added);
    EXPECT_EQ(found(9), 7) << "added after the walk reached the end";

    visit_store().free(2);
    EXPECT_EQ(found(2), 0);
    visit_store().free(4);
    EXPECT_EQ(found(4), 6) << "the second of two, now the first";
    EXPECT_EQ(player_names(visit_store(), {3, 0, 4, 2, 9}, PlayerRecord {}),
              (std::vector<std::string> {"Player 3", "", "Player 4", "", "Player 9"}));

    visit_store().rollback();
    EXPECT_EQ(found(9), 0) << "the action that added him dropped";
    EXPECT_EQ(found(2), 2);
}

} // namespace
} // namespace quorvel
