// The quiet note: a round after one that left nothing to do ends before it
// begins, and whatever gives a round work is still found: a caller's action
// that no round has queued yet (as when a kill came between the two), a
// packet in the inbox (also when its folder's time did not move, the
// delivery coming in the tick of the last listing), a packet unanswered for
// a day, a state put back by hand, a note cut short or damaged; and the
// tidings of a player are still shown, also from what the visit's round saw.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "datafile/player_lookup.h"
#include "league/league_games.h"
#include "league/packet_names.h"
#include "league/quiet.h"
#include "league/tidings.h"
#include "platform/files.h"
#include "support/fake_platform.h"

namespace quorvel::testing {
namespace {

using namespace league;

// HUB and B01, two players each, every packet carried until nothing moves,
// and a last round on B01 that finds nothing to do.
struct Settled {
    explicit Settled(FakePlatform& fake) : fake(fake) {
        boards = lay_out_star(dir, 2);
        add_players(boards, 2);
        for (int i = 0; i < 6; ++i) {
            round(0);
            round(1);
            carry_all(boards);
        }
        round(1);
    }
    RoundResult round(int board, Quiet quiet = Quiet::trusted) {
        BoardFile file(boards[board]);
        const RoundResult result = league_round(file.store, boards[board].directory, fake.wall, quiet);
        EXPECT_EQ(result.fault, "");
        EXPECT_EQ(result.report.problems, "");
        return result;
    }
    std::string member(const std::string& name) const { return boards[1].directory + name; }
    // The marks of B01's files, which tell whether a round wrote any.
    std::vector<platform::FileMark> marks() const {
        std::vector<platform::FileMark> found;
        for (const char* name : {"QUORVEL.DAT", "quorvel.lge", "quorvel.lgg", "quorvel.lgq"})
            found.push_back(platform::file_mark(member(name)));
        return found;
    }
    int packets_in(const std::string& folder) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(member(folder)))
            count += is_packet_file_name(entry.path().filename());
        return count;
    }
    // The time of B01's inbox folder, as a delivery or a removal sets it.
    std::filesystem::file_time_type inbox_time() const { return std::filesystem::last_write_time(member("in")); }
    void set_inbox_time(std::filesystem::file_time_type time) const {
        std::filesystem::last_write_time(member("in"), time);
    }
    // The inbox as it stands when nothing came for an hour, and a round that
    // notes it so.
    void age_inbox() {
        set_inbox_time(std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        round(1);
    }
    // P1 of B01 challenges P1 of HUB in the data file; no round follows.
    void challenge_the_hub() {
        BoardFile file(boards[1]);
        const RosterEntry* entry = roster_entry(ledger = ledger_of(boards[1]), "P1@HUB");
        ASSERT_NE(entry, nullptr);
        PlayerRecord ann {}, remote {};
        ASSERT_TRUE(datafile::find_player_by_number(file.store, 1, ann));
        ASSERT_TRUE(datafile::find_player_by_number(file.store, entry->user_number, remote));
        ASSERT_EQ(game::issue_challenge(file.store, ann, remote, game::k_coin_toss).refusal,
                  game::ChallengeRefusal::none);
    }

    FakePlatform& fake;
    TempDir dir;
    std::vector<LeagueBoard> boards;
    Ledger ledger;
};

class QuietRounds : public ::testing::Test {
protected:
    void SetUp() override {
        fake.wall = 1800000000;
        platform::install(&fake);
    }
    void TearDown() override { platform::install(nullptr); }
    FakePlatform fake;
};

TEST_F(QuietRounds, ARoundAfterAQuietOneWritesNothingAtAll) {
    Settled league(fake);
    league.age_inbox(); // noted as settled, whatever time the rounds below take
    ASSERT_TRUE(standing_note(league.boards[1].directory));
    // The note last read before it was written: a read that updated its
    // access time would write its inode.
    const std::string note = league.member(k_quiet_name);
    const timespec read_before[2] = {{1700000000, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, note.c_str(), read_before, 0), 0);
    const std::vector<platform::FileMark> before = league.marks();
    for (int i = 0; i < 3; ++i) {
        fake.wall += 3600;
        EXPECT_TRUE(league.round(1).in_league);
    }
    EXPECT_EQ(league.marks(), before) << "not even the note is written again";
    struct stat read {};
    ASSERT_EQ(stat(note.c_str(), &read), 0);
    EXPECT_EQ(read.st_atim.tv_sec, 1700000000) << "nor its access time";
    EXPECT_EQ(league.packets_in("out"), 0);
}

TEST_F(QuietRounds, WhatGivesARoundWorkIsFoundDespiteTheNote) {
    struct Case {
        const char* what;
        std::function<void(Settled&)> happen;
        std::function<void(Settled&)> expect;
    };
    const Case cases[] = {
        {"a caller's challenge that no round queued", [](Settled& l) { l.challenge_the_hub(); },
         [](Settled& l) { EXPECT_EQ(l.packets_in("out"), 1); }},
        {"a packet in the inbox",
         [](Settled& l) {
             l.challenge_the_hub();
             l.round(1);
             carry_all(l.boards);
             l.round(0); // the hub takes the challenge and acknowledges it
             carry_all(l.boards);
         },
         [](Settled& l) {
             EXPECT_EQ(l.packets_in("in"), 0);
             EXPECT_TRUE(state_of(l.boards[1]).links[0].waiting.empty());
         }},
        {"a packet unanswered for a day",
         [](Settled& l) {
             l.challenge_the_hub();
             l.round(1);
             std::filesystem::remove_all(l.member("out")); // the mailer lost it
             std::filesystem::create_directory(l.member("out"));
             l.round(1);
             EXPECT_EQ(l.packets_in("out"), 0) << "not due yet";
             l.fake.wall += k_resend_seconds;
         },
         [](Settled& l) { EXPECT_EQ(l.packets_in("out"), 1); }},
        {"the state put back by hand, with a packet still to write",
         [](Settled& l) {
             LeagueState state = state_of(l.boards[1]);
             state.files.push_back({l.member("out/0000ZZZZ.QVL"), "kept\n"});
             TempDir elsewhere;
             ASSERT_TRUE(save_state(elsewhere.path(), state));
             std::filesystem::copy_file(elsewhere.file("quorvel.lge"), l.member("quorvel.lge"),
                                        std::filesystem::copy_options::overwrite_existing);
         },
         [](Settled& l) { EXPECT_TRUE(std::filesystem::exists(l.member("out/0000ZZZZ.QVL"))); }},
    };
    for (const bool aged : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (aged ? ", the inbox noted an hour after it last changed" : ""));
            Settled league(fake);
            if (aged) league.age_inbox();
            c.happen(league);
            ASSERT_TRUE(std::filesystem::exists(league.member(k_quiet_name))) << "the note is still there";
            league.round(1);
            c.expect(league);
        }
}

TEST_F(QuietRounds, APacketDeliveredInTheTickOfTheListingIsFound) {
    Settled league(fake);
    league.challenge_the_hub();
    // The round that sends the challenge lists the inbox and notes it in
    // the same tick as the folder's last change.
    league.set_inbox_time(std::filesystem::file_time_type::clock::now());
    league.round(1);
    const auto noted = league.inbox_time();
    carry_all(league.boards);
    league.round(0);
    carry_all(league.boards);
    ASSERT_EQ(league.packets_in("in"), 1);
    league.set_inbox_time(noted); // the delivery left the folder's time as it was
    league.round(1);
    EXPECT_EQ(league.packets_in("in"), 0);
    EXPECT_TRUE(state_of(league.boards[1]).links[0].waiting.empty()) << "the hub's acknowledgement was applied";
}

TEST_F(QuietRounds, AnInboxThatHasSettledIsNotedAgainAndStillWatched) {
    Settled league(fake);
    std::ifstream before(league.member(k_quiet_name), std::ios::binary);
    const std::string note_before {std::istreambuf_iterator<char>(before), {}};
    league.age_inbox(); // listed once more, then noted with its settled time
    std::ifstream after(league.member(k_quiet_name), std::ios::binary);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(after), {}), note_before);
    const std::vector<platform::FileMark> marks = league.marks();
    league.round(1);
    EXPECT_EQ(league.marks(), marks) << "nothing is written while the inbox stays as noted";

    league.challenge_the_hub();
    league.round(1);
    carry_all(league.boards);
    league.round(0);
    carry_all(league.boards);
    league.round(1);
    EXPECT_EQ(league.packets_in("in"), 0);
    EXPECT_TRUE(state_of(league.boards[1]).links[0].waiting.empty());
}

TEST_F(QuietRounds, ASyncReadsAnInboxWhoseFolderTimeWasSetBack) {
    Settled league(fake);
    league.challenge_the_hub();
    league.round(1);
    carry_all(league.boards);
    league.age_inbox();
    const auto noted = league.inbox_time();
    league.round(0);
    carry_all(league.boards);
    league.set_inbox_time(noted); // as `touch -d` on the folder would
    league.round(1);
    ASSERT_EQ(league.packets_in("in"), 1) << "a visit's round trusts the folder's time";
    league.round(1, Quiet::ignored); // league sync
    EXPECT_EQ(league.packets_in("in"), 0);
    EXPECT_TRUE(state_of(league.boards[1]).links[0].waiting.empty()) << "the hub's acknowledgement was applied";
}

TEST_F(QuietRounds, ANoteCutShortOrDamagedIsNoNote) {
    const std::function<void(std::string&)> damages[] = {
        [](std::string& bytes) { bytes.resize(bytes.size() / 2); },
        [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x20; },
        [](std::string& bytes) { bytes.clear(); },
    };
    for (const auto& damage : damages) {
        Settled league(fake);
        const std::string path = league.member(k_quiet_name);
        std::ifstream in(path, std::ios::binary);
        std::string bytes {std::istreambuf_iterator<char>(in), {}};
        in.close();
        ASSERT_TRUE(note_of_bytes(bytes));
        damage(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(standing_note(league.boards[1].directory));
        league.round(1); // a full round, which notes it again
        EXPECT_TRUE(standing_note(league.boards[1].directory));
    }
}

TEST_F(QuietRounds, APlayersTidingsAreShownWhileTheNoteStands) {
    Settled league(fake);
    const std::string& directory = league.boards[1].directory;
    Ledger ledger = ledger_of(league.boards[1]);
    ledger.tidings["P2@B01"].push_back("Your game HUB-1 was abandoned.");
    ASSERT_TRUE(save_ledger(directory, ledger));
    const RoundResult full = league.round(1); // the ledger moved: a full round, which notes it again
    const RoundResult quick = league.round(1);
    ASSERT_TRUE(standing_note(directory));
    for (const RoundResult* round : {&full, &quick}) {
        SCOPED_TRACE(round == &full ? "after the full round" : "after the quick round");
        ASSERT_TRUE(round->quiet);
        EXPECT_EQ(tidings_after(*round, directory, "P1", false), std::vector<std::string> {});
        EXPECT_EQ(tidings_after(*round, directory, "P2", false),
                  std::vector<std::string> {"Your game HUB-1 was abandoned."});
    }
    EXPECT_EQ(tidings_for(directory, "P1", false), std::vector<std::string> {});
    EXPECT_EQ(tidings_for(directory, "P2", true), std::vector<std::string> {"Your game HUB-1 was abandoned."});
    EXPECT_EQ(tidings_for(directory, "P2", false), std::vector<std::string> {});
}

} // namespace
} // namespace quorvel::testing
