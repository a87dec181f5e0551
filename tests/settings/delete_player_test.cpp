// Deleting a player: the sysop's dialogue, and the data file the removal
// leaves for each thing the player may hold, checked record by record
// against the rules of a sound file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/format.h"
#include "datafile/data_file_fixture.h"
#include "datafile/slots.h"
#include "datafile/store.h"
#include "players/player_search.h"
#include "session/visit.h"
#include "settings/delete_player.h"
#include "settings/settings_fixture.h"
#include "settings/sysop.h"
#include "terminal/output.h"
#include "terminal/text_helpers.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using testing::FileBuilder;
using testing::record_at;
using testing::Screen;
using Lines = std::vector<std::string>;

// User numbers, which are also the players' record numbers.
constexpr int k_sysop = 1;
// The fixture adds the four players in this order before anything else, which is what makes user
// number, record number and place on the player list agree.
constexpr int k_peter = 2; // the player deleted
constexpr int k_xavier = 3;
constexpr int k_yvonne = 4;

// Games made with a result get this time. It differs from 0, so a deletion that fails to reset the
// ended time is noticed.
constexpr StoredTime k_ended = 1700000500;

// The four players, Sysop and Yvonne in a game of their own that no
// deletion of Peter may touch; every player has won, lost and drawn games.
struct Fixture : FileBuilder {
    int bystander_game = 0;

    // The players have to come first to get records 1 to 4. The bystanders' game then takes record
    // 5, and what a test adds starts at record 6.
    Fixture() {
        add_player(k_sysop, "Sysop");
        add_player(k_peter, "Peter");
        add_player(k_xavier, "Xavier");
        add_player(k_yvonne, "Yvonne");
        bystander_game = game(k_sysop, k_yvonne);
        hold(k_sysop, static_cast<std::uint16_t>(bystander_game));
        hold(k_yvonne, static_cast<std::uint16_t>(bystander_game));
    }

    void add_player(int user, const char* name) {
        PlayerRecord player = testing::make_player(user, name);
        // The three counts differ within a player and between players, so a mix-up shows: Peter
        // has 21 won, 22 lost and 23 drawn.
        player.games_won = static_cast<std::int16_t>(10 * user + 1);
        player.games_lost = static_cast<std::int16_t>(10 * user + 2);
        player.games_drawn = static_cast<std::int16_t>(10 * user + 3);
        add(player);
    }

    // Reads the user number as a record number, which holds for the four players of the
    // constructor only.
    PlayerRecord& player(int user) { return at<PlayerRecord>(user); }

    // Takes the first empty slot, so the order of calls decides where a game or challenge sits.
    // When no slot is empty, nothing is stored.
    void hold(int user, std::uint16_t slot) {
        for (std::uint16_t& held : player(user).slots) {
            if (held == 0) {
                held = slot;
                return;
            }
        }
    }

    // Makes the record alone; the test puts it into the players' slots with hold() and mark(),
    // because who still holds it depends on the answer. An answer of 0 means not answered yet, 'A'
    // accepted and 'R' rejected, and game_record names the game an acceptance led to.
    int challenge(int challenger, int challengee, std::int16_t answer = 0, int game_record = 0) {
        ChallengeRecord c {};
        c.record_type = type_challenge;
        c.challenger = static_cast<std::int16_t>(challenger);
        c.challengee = static_cast<std::int16_t>(challengee);
        c.answer = answer;
        c.game_record = static_cast<std::int16_t>(game_record);
        c.colour_choice = 'a';
        std::strcpy(c.challenger_name, player(challenger).name);
        std::strcpy(c.challengee_name, player(challengee).name);
        // The check after the deletion looks at the filler of each record in the file, so a record
        // built by hand needs one that fits its type.
        set_filler(c, type_challenge);
        return add(c);
    }

    // Games are numbered from 1 in the order they are added, as the check of the game list
    // expects. A result other than 0 also gives the game an ended time; a running game keeps 0.
    int game(int red, int black, std::int16_t result = 0, bool closed = false) {
        GameRecord g = testing::make_game(++games, closed, result != 0 ? k_ended : 0);
        g.red_number = static_cast<std::int16_t>(red);
        g.black_number = static_cast<std::int16_t>(black);
        g.result = result;
        return add(g);
    }

    // Slots hold games and challenges alike, and the mark bit tells them apart: record 6 as a game
    // is plain 6, as a challenge it is 6 with the mark.
    static std::uint16_t mark(int challenge) { return static_cast<std::uint16_t>(k_challenge_mark | challenge); }

    // Starts at 0 before the constructor's body runs, although it is declared last, so the
    // bystanders' game is number 1.
    int games = 0;
};

// Every rule of a sound file that a deletion could break, and what the
// deletion of `deleted` must leave: what is wrong, empty when nothing.
Lines faults_after_deletion(const std::string& file, const std::string& before, int deleted) {
    Lines faults;
    auto fault = [&faults](const std::string& text) { faults.push_back(text); };
    // The reads below go by record number and need whole records, so this fault ends the check at
    // once.
    if (file.size() % k_record_size != 0) return {"the file is not a whole number of records"};
    const int count = static_cast<int>(file.size() / k_record_size);
    const auto header = record_at<HeaderRecord>(file, 0);
    // A removal changes list heads and tails, and the open store has its own copy of them. A
    // difference means that one side missed a change.
    if (testing::bytes_of(header) != testing::bytes_of(visit_store().header()))
        fault("record 0 differs from the header in memory");

    auto any = [&file](int n) { return record_at<AnyRecord>(file, n); };
    // Counted from the records themselves and compared below with the list walks, so a record that
    // carries a type but hangs on no list is found.
    int of_type[k_type_count] = {};
    for (int n = 1; n < count; ++n) {
        const AnyRecord r = any(n);
        const std::string name = "record " + std::to_string(n);
        if (r.record_number != n) fault(name + " carries another number");
        if (r.record_type < type_player || r.record_type > type_free) {
            fault(name + " has no record type");
            // An unknown type must not be used as an index into of_type.
            continue;
        }
        ++of_type[r.record_type];
        if (r.next_record == n || r.prev_record == n) fault(name + " links to itself");
        if (!datafile::filler_is_intact(&r)) fault(name + " has a broken filler");
    }

    for (int t = type_player; t <= type_free; ++t) {
        const std::string list = "list " + std::to_string(t);
        // The numbers already visited: meeting one again means a loop, and the walk stops there
        // instead of running on forever.
        std::set<int> seen;
        int previous = 0;
        for (int n = header.list_head[t]; n != 0; n = any(n).next_record) {
            if (n >= count || !seen.insert(n).second) {
                fault(list + " leaves the file or loops at " + std::to_string(n));
                break;
            }
            if (any(n).record_type != t) fault(list + " holds record " + std::to_string(n) + " of another type");
            // previous starts at 0, so the first record of a list must link back to 0.
            if (any(n).prev_record != previous) fault(list + ": record " + std::to_string(n) + " links back wrongly");
            previous = n;
        }
        // For an empty list both sides are 0. After a broken walk this fault and the next may be
        // reported as well, as consequences of the first.
        if (previous != header.list_tail[t]) fault(list + " does not end at its tail");
        if (static_cast<int>(seen.size()) != of_type[t]) fault(list + " misses records of its type");
    }

    int position = 0;
    for (int n = header.list_head[type_game]; n != 0 && n < count && position < count; n = any(n).next_record) {
        const auto game = record_at<GameRecord>(file, n);
        // Games must be numbered 1, 2, 3 and so on along the list, so moving or freeing a record
        // without renumbering the others shows here.
        if (game.game_number != ++position) fault("game " + std::to_string(n) + " is numbered out of place");
        // A closed game with an ended time of 0 counts as long over, so it is free to be reused
        // without waiting for the days that games are kept.
        if ((game.red_number == deleted || game.black_number == deleted) && (game.closed != 1 || game.ended_time != 0))
            fault("game " + std::to_string(n) + " of the deleted player is not closed to expire");
    }

    // Tells whether the player with this user number has the value in a slot. A user who is not on
    // the player list holds nothing.
    auto holder_of = [&](int user, std::uint16_t value) {
        for (int n = header.list_head[type_player]; n != 0 && n < count; n = any(n).next_record) {
            const auto player = record_at<PlayerRecord>(file, n);
            if (player.user_number != user) continue;
            for (std::uint16_t slot : player.slots)
                if (slot == value) return true;
        }
        return false;
    };
    for (int n = header.list_head[type_challenge]; n != 0 && n < count; n = any(n).next_record) {
        const auto c = record_at<ChallengeRecord>(file, n);
        const std::string name = "challenge " + std::to_string(n);
        const std::uint16_t value = Fixture::mark(n);
        // The one challenge of his that stays: his rejection, until its
        // challenger has been told of it.
        const bool told_rejection = c.challengee == deleted && c.answer == 'R';
        if ((c.challenger == deleted || c.challengee == deleted) && !told_rejection)
            fault(name + " of the deleted player remains");
        // The challenger keeps a challenge in his slot until he has been told the answer, so a
        // challenge on the list without him would never be released.
        if (!holder_of(c.challenger, value)) fault(name + " is not held by its challenger");
        // The challengee holds it just while it is open. Once he has answered, his slot is empty
        // or names the game.
        if (c.answer == 0 && !holder_of(c.challengee, value)) fault(name + " is not held by its challengee");
    }

    for (int n = header.list_head[type_player]; n != 0 && n < count; n = any(n).next_record) {
        const auto player = record_at<PlayerRecord>(file, n);
        const std::string name = player.name;
        if (player.user_number == deleted) fault("the deleted player is still on the player list");
        for (std::uint16_t slot : player.slots) {
            if (slot == 0) continue;
            // Without the mark bit the slot is a plain record number, for a game and a challenge
            // alike.
            const int target = slot & ~k_challenge_mark;
            const std::string what = name + "'s slot " + std::to_string(slot);
            // Checked before the record is read, since a number past the end has no bytes behind
            // it.
            if (target >= count) {
                fault(what + " lies past the file");
                continue;
            }
            if (slot & k_challenge_mark) {
                const auto c = record_at<ChallengeRecord>(file, target);
                if (c.record_type != type_challenge)
                    fault(what + " names no challenge");
                else if (c.challenger != player.user_number && c.challengee != player.user_number)
                    fault(what + " names a challenge of others");
            } else {
                const auto g = record_at<GameRecord>(file, target);
                if (g.record_type != type_game)
                    fault(what + " names no game");
                else if (g.red_number != player.user_number && g.black_number != player.user_number)
                    fault(what + " names a game of others");
                else if (g.red_number == deleted || g.black_number == deleted)
                    fault(what + " names a game of the deleted player");
                else if (g.closed != 0)
                    fault(what + " names a closed game");
            }
        }
    }

    const auto old_header = record_at<HeaderRecord>(before, 0);
    // The walk follows the list as it was before the deletion, so a player who dropped out of the
    // new list is noticed. Players are matched by user number.
    for (int n = old_header.list_head[type_player]; n != 0; n = record_at<AnyRecord>(before, n).next_record) {
        const auto old = record_at<PlayerRecord>(before, n);
        if (old.user_number == deleted) continue;
        bool found = false;
        for (int m = header.list_head[type_player]; m != 0 && m < count; m = any(m).next_record) {
            const auto now = record_at<PlayerRecord>(file, m);
            if (now.user_number != old.user_number) continue;
            found = true;
            // Losing an opponent through a deletion must count neither as a win, a loss nor a
            // draw.
            if (now.games_won != old.games_won || now.games_lost != old.games_lost ||
                now.games_drawn != old.games_drawn)
                fault(std::string(old.name) + "'s statistics changed");
        }
        if (!found) fault(std::string(old.name) + " is gone");
    }

    const int own = visit.caller_record.record_number;
    // The sysop's record is also held in memory. If it kept old slots or links, its next write
    // would put them back into the file. The range is tested first, so that substr() is not asked
    // for bytes outside the file.
    if (own <= 0 || own >= count || testing::bytes_of(visit.caller_record) != file.substr(own * k_record_size, k_record_size))
        fault("the sysop's record in memory differs from the file");
    return faults;
}

// Each test builds a Fixture, hands it to load(), deletes Peter by typing into the dialogue and
// compares the data file with the snapshot load() took. faults() covers the rules that hold after
// each deletion; the tests add what is special to their case.
class DeletePlayer : public testing::SettingsTest {
protected:
    // The built file becomes the visit's data file, the sysop its caller.
    void load(const Fixture& fixture) {
        // The store is closed before its file is replaced and then opened again, so header and
        // records in memory come from the new file.
        visit_store().close();
        dir.write("QUORVEL.DAT", fixture.bytes());
        door::open_visit_store();
        // Brings the sysop's record of the new file into memory in place of the one from before. A
        // failure here ends load() but not the test that called it.
        ASSERT_EQ(players::find_player(k_sysop, "", visit.caller_record, "", 0), 1);
        before = data_file();
        fake.line_output.clear();
    }

    // Reads the file anew on each call, so stored() and player() show what the deletion has
    // written and not a copy in memory.
    std::string data_file() { return stored_data(dir); }
    template <class Record>
    Record stored(int n) { return record_at<Record>(data_file(), n); }
    PlayerRecord player(int user) { return stored<PlayerRecord>(user); }

    // The sysop deletes Peter through the dialogue.
    void delete_peter() { ASSERT_EQ(run("peter\ry", settings::delete_player), -1) << fake.line_output; }

    Lines faults() { return faults_after_deletion(data_file(), before, k_peter); }

    std::string before;
};

// Tells whether the player's slots are empty, which means he has no game and no challenge left.
bool holds_nothing(const PlayerRecord& player) {
    for (std::uint16_t slot : player.slots)
        if (slot != 0) return false;
    return true;
}

TEST_F(DeletePlayer, EachThingThePlayerHoldsIsTakenFromTheOtherPlayer) {
    // Record numbers of what a case has made; 0 means that the case has none of that kind, and its
    // checks are skipped.
    struct Made {
        int challenge = 0; // released by the deletion
        int game = 0;      // closed by it, to expire at once
    };
    struct Case {
        const char* what;
        std::function<Made(Fixture&)> make;
    };
    const Case cases[] = {
        {"Peter challenged Xavier",
         [](Fixture& f) {
             // An open challenge sits in both players' slots, so the deletion has to clear
             // Xavier's as well as release the record.
             Made m {f.challenge(k_peter, k_xavier)};
             f.hold(k_peter, Fixture::mark(m.challenge));
             f.hold(k_xavier, Fixture::mark(m.challenge));
             return m;
         }},
        {"Xavier challenged Peter",
         [](Fixture& f) {
             Made m {f.challenge(k_xavier, k_peter)};
             f.hold(k_xavier, Fixture::mark(m.challenge));
             f.hold(k_peter, Fixture::mark(m.challenge));
             return m;
         }},
        {"Xavier rejected Peter's challenge, Peter not told yet",
         [](Fixture& f) {
             // Rejecting has already emptied Xavier's slot, so Peter alone holds the challenge and
             // it can be released with him.
             Made m {f.challenge(k_peter, k_xavier, 'R')};
             f.hold(k_peter, Fixture::mark(m.challenge));
             return m;
         }},
        {"Xavier accepted Peter's challenge, Peter not told yet",
         [](Fixture& f) {
             // The game is made first because the challenge carries its record number. Xavier
             // holds the game already, while Peter still holds the answered challenge that leads
             // to it. Both records must be dealt with.
             Made m;
             m.game = f.game(k_peter, k_xavier);
             m.challenge = f.challenge(k_peter, k_xavier, 'A', m.game);
             f.hold(k_peter, Fixture::mark(m.challenge));
             f.hold(k_xavier, static_cast<std::uint16_t>(m.game));
             return m;
         }},
        {"Peter accepted Xavier's challenge, Xavier not told yet",
         [](Fixture& f) {
             // The same state with the sides changed: Xavier's slot names the challenge and not
             // the game, so clearing the game's number from the slots would not be enough.
             Made m;
             m.game = f.game(k_xavier, k_peter);
             m.challenge = f.challenge(k_xavier, k_peter, 'A', m.game);
             f.hold(k_xavier, Fixture::mark(m.challenge));
             f.hold(k_peter, static_cast<std::uint16_t>(m.game));
             return m;
         }},
        {"a running game, Peter red",
         [](Fixture& f) {
             Made m {0, f.game(k_peter, k_xavier)};
             f.hold(k_peter, static_cast<std::uint16_t>(m.game));
             f.hold(k_xavier, static_cast<std::uint16_t>(m.game));
             return m;
         }},
        {"a running game, Peter black",
         [](Fixture& f) {
             Made m {0, f.game(k_xavier, k_peter)};
             f.hold(k_xavier, static_cast<std::uint16_t>(m.game));
             f.hold(k_peter, static_cast<std::uint16_t>(m.game));
             return m;
         }},
        {"Peter resigned, Xavier has not seen the end",
         [](Fixture& f) {
             // The ended game is still in Xavier's slot because he has not seen the result. With
             // Peter gone it is taken from him too.
             Made m {0, f.game(k_peter, k_xavier, 4)};
             f.hold(k_xavier, static_cast<std::uint16_t>(m.game));
             return m;
         }},
        {"Xavier won, Peter has not seen the end",
         [](Fixture& f) {
             // Only Peter's own slot leads to this game, and that slot goes with his record, so
             // the game must be closed as part of the deletion.
             Made m {0, f.game(k_peter, k_xavier, 1)};
             f.hold(k_peter, static_cast<std::uint16_t>(m.game));
             return m;
         }},
        {"an ended game both have seen",
         [](Fixture& f) { return Made {0, f.game(k_xavier, k_peter, 2, true)}; }},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case: the record the case makes is number 6 again, or 6 and 7
        // when it makes a game and a challenge.
        Fixture fixture;
        const Made made = c.make(fixture);
        load(fixture);
        delete_peter();

        EXPECT_EQ(faults(), Lines {}) << c.what;
        // Xavier has nothing but what the case gave him, so his slots must be empty afterwards.
        EXPECT_TRUE(holds_nothing(player(k_xavier))) << c.what;
        if (made.challenge != 0) {
            EXPECT_EQ(stored<AnyRecord>(made.challenge).record_type, type_free) << c.what;
        }
        if (made.game != 0) {
            const auto game = stored<GameRecord>(made.game);
            EXPECT_EQ(game.closed, 1) << c.what;
            EXPECT_EQ(game.ended_time, 0u) << c.what;
            // The closed flag and the zero time matter together: with both, the game is not kept,
            // whatever became of its result.
            EXPECT_FALSE(datafile::game_is_kept(game, visit_store().header().keep_days)) << c.what;
        }
        EXPECT_EQ(stored<AnyRecord>(k_peter).record_type, type_free) << c.what;
        // Sysop and Yvonne's game is theirs as before.
        EXPECT_EQ(testing::bytes_of(stored<GameRecord>(fixture.bystander_game)),
                  testing::bytes_of(fixture.at<GameRecord>(fixture.bystander_game)))
            << c.what;
        EXPECT_EQ(player(k_yvonne).slots[0], fixture.bystander_game) << c.what;
    }
}

// With the bystanders' game as record 5, the new records are 6 to 10. The sysop holds 5, 6 and
// challenge 7, Yvonne holds 5, challenge 8 and 10, Xavier holds 9, and Peter holds 6, 7, 8 and 9.
TEST_F(DeletePlayer, EverythingAtOnceWithTheSysopAsOneOpponent) {
    Fixture f;
    const int sysop_game = f.game(k_peter, k_sysop);
    f.hold(k_peter, static_cast<std::uint16_t>(sysop_game));
    f.hold(k_sysop, static_cast<std::uint16_t>(sysop_game));
    const int to_sysop = f.challenge(k_peter, k_sysop);
    f.hold(k_peter, Fixture::mark(to_sysop));
    f.hold(k_sysop, Fixture::mark(to_sysop));
    const int from_yvonne = f.challenge(k_yvonne, k_peter);
    f.hold(k_yvonne, Fixture::mark(from_yvonne));
    f.hold(k_peter, Fixture::mark(from_yvonne));
    const int xavier_game = f.game(k_xavier, k_peter);
    f.hold(k_peter, static_cast<std::uint16_t>(xavier_game));
    f.hold(k_xavier, static_cast<std::uint16_t>(xavier_game));
    const int unseen_end = f.game(k_peter, k_yvonne, 4);
    f.hold(k_yvonne, static_cast<std::uint16_t>(unseen_end));
    load(f);
    // Makes sure that the sysop's record in memory had something to lose, so the zeros checked
    // below come from the deletion.
    ASSERT_EQ(visit.caller_record.slots[1], sysop_game);

    delete_peter();
    EXPECT_EQ(faults(), Lines {});
    // The sysop's own record shows the freed slots at once.
    EXPECT_EQ(visit.caller_record.slots[0], f.bystander_game);
    EXPECT_EQ(visit.caller_record.slots[1], 0);
    EXPECT_EQ(visit.caller_record.slots[2], 0);
    EXPECT_EQ(player(k_yvonne).slots[0], f.bystander_game);
    // Both her challenge to Peter and the ended game she had not seen are gone; the game with the
    // sysop stays in slot 0.
    for (int i = 1; i < k_slot_count; ++i) EXPECT_EQ(player(k_yvonne).slots[i], 0) << i;
    EXPECT_TRUE(holds_nothing(player(k_xavier)));
}

TEST_F(DeletePlayer, TheSysopsListNeighbourTakesTheNewLinkInMemory) {
    // Peter follows the sysop on the player list: the sysop's record now
    // leads to Xavier, in the file and in memory.
    load(Fixture {});
    delete_peter();
    // The list ran 1, 2, 3, 4. With record 2 taken out, record 1 must lead to 3.
    EXPECT_EQ(visit.caller_record.next_record, k_xavier);
    EXPECT_EQ(faults(), Lines {});
}

TEST_F(DeletePlayer, AChangeTheSysopMadeInMemoryOnlyIsKept) {
    load(Fixture {});
    // Five bytes, the terminator included. The file still has the old characters at this point.
    std::memcpy(visit.caller_record.piece_chars, "KkQq", 5);
    delete_peter();
    // The deletion must change the links and slots within the record in memory and save that.
    // Reading the sysop's record back from the file would lose the new characters.
    EXPECT_STREQ(visit.caller_record.piece_chars, "KkQq");
    EXPECT_STREQ(player(k_sysop).piece_chars, "KkQq");
}

TEST_F(DeletePlayer, HisRejectionStaysUntilTheChallengerIsTold) {
    Fixture f;
    // Peter has answered, so Xavier alone holds this challenge. Releasing it would leave Xavier's
    // slot naming a freed record, and he would never learn the answer.
    const int rejected = f.challenge(k_xavier, k_peter, 'R');
    f.hold(k_xavier, Fixture::mark(rejected));
    load(f);
    delete_peter();
    EXPECT_EQ(faults(), Lines {});
    EXPECT_EQ(player(k_xavier).slots[0], Fixture::mark(rejected));
    EXPECT_EQ(stored<ChallengeRecord>(rejected).record_type, type_challenge);
}

TEST_F(DeletePlayer, AnOpponentWithoutARecordIsLeftOut) {
    Fixture f;
    // User 9 is in no record. game() stores bare numbers and can name him, while challenge() would
    // need his record to copy the name. The deletion finds nobody to clear a slot for and must
    // still close the game.
    const int game = f.game(k_peter, 9);
    f.hold(k_peter, static_cast<std::uint16_t>(game));
    load(f);
    delete_peter();
    EXPECT_EQ(faults(), Lines {});
    EXPECT_EQ(stored<GameRecord>(game).closed, 1);
}

TEST_F(DeletePlayer, TheNextNewGameRecyclesOneOfHisGames) {
    Fixture f;
    const int game = f.game(k_xavier, k_peter);
    f.hold(k_xavier, static_cast<std::uint16_t>(game));
    f.hold(k_peter, static_cast<std::uint16_t>(game));
    load(f);
    delete_peter();
    // The number 0 is a placeholder: new_game_record() numbers the game itself.
    GameRecord next = testing::make_game(0);
    next.red_number = k_xavier;
    next.black_number = k_yvonne;
    // The call returns the record number it used. It is the one of Peter's closed game, so the
    // file does not grow for the new game.
    EXPECT_EQ(datafile::new_game_record(visit_store(), next), game);
    // Two games are on the list, the bystanders' as number 1 and the recycled record as number 2.
    EXPECT_EQ(stored<GameRecord>(game).game_number, 2);
}

TEST_F(DeletePlayer, KeyDOfTheSysopMenu) {
    load(Fixture {});
    // The d opens the dialogue from the menu, the name, Enter and y delete Peter, and q leaves the
    // menu.
    ASSERT_EQ(run("dpeter\ryq", settings::sysop_menu), -1);
    EXPECT_EQ(stored<AnyRecord>(k_peter).record_type, type_free);
    EXPECT_EQ(faults(), Lines {});
    const std::string log = dir.read("quorvel.log");
    EXPECT_TRUE(testing::contains(log, " player deleted by the sysop: user ")) << log;
    EXPECT_TRUE(testing::contains(log, " \"Peter\"\n")) << log;
}

TEST_F(DeletePlayer, TheQuestion) {
    load(Fixture {});
    // With no key typed, the dialogue stops at its first question and the screen shows that box.
    Screen screen = screen_after("", settings::delete_player);
    EXPECT_EQ(box_texts(screen), (Lines {"", "Which player would you", "like to delete?", "",
                                         "('?' for a list of players)"}))
        << screen.dump();
}

TEST_F(DeletePlayer, QuestionMarkListsAllPlayersThenAsksAgain) {
    load(Fixture {});
    // The question mark and Enter bring the list, and the space answers its closing prompt. The
    // question must then be back on the screen.
    Screen screen = screen_after("?\r ", settings::delete_player);
    for (const char* name : {"Sysop", "Peter", "Xavier", "Yvonne"})
        EXPECT_TRUE(testing::contains(fake.line_output, name)) << name;
    // The list is looked for in the output sent, because the question has replaced it on the
    // screen by now.
    EXPECT_TRUE(testing::contains(fake.line_output, "Name                              Won  Lost  Tied"));
    EXPECT_EQ(box_texts(screen), (Lines {"", "Which player would you", "like to delete?", "",
                                         "('?' for a list of players)"}))
        << screen.dump();
}

TEST_F(DeletePlayer, EachCandidateShowsHisGamesAndChallenges) {
    Fixture f;
    const int game = f.game(k_peter, k_xavier);
    f.hold(k_peter, static_cast<std::uint16_t>(game));
    f.hold(k_xavier, static_cast<std::uint16_t>(game));
    // One game and two challenges, so that the two count lines show different numbers.
    for (int to : {k_xavier, k_yvonne}) {
        const int c = f.challenge(k_peter, to);
        f.hold(k_peter, Fixture::mark(c));
        f.hold(to, Fixture::mark(c));
    }
    load(f);
    Screen screen = screen_after("peter\r", settings::delete_player);
    const terminal::Date last_on = terminal::unpack_date(f.player(k_peter).last_on);
    // The count lines appear in a player's box only while visit.show_slot_counts is on. This test
    // does not set it, so the dialogue has to.
    EXPECT_EQ(box_texts(screen),
              (Lines {"Peter", "", "Games won  : 21", "Games lost : 22", "Draws      : 23",
                      format("Last on    : %02d/%02d/%02d", last_on.month, last_on.day, last_on.year),
                      "Games      : 1", "Challenges : 2"}))
        << screen.dump();
    EXPECT_TRUE(testing::contains(screen.row(16), "Delete (Y/N/Q)")) << screen.dump();
}

TEST_F(DeletePlayer, AnswersThatDeleteNobody) {
    Fixture f;
    // Gives "pete" a second match. His user number is 5 but his record is 6, as the bystanders'
    // game took record 5, so player(5) would not reach him.
    f.add_player(5, "Pete Smith");
    load(f);
    struct Case {
        const char* what;
        std::string keys;
        Lines box; // the box last shown; empty when the dialogue just ends
        int candidates;
    };
    // In "pete", Enter, "x5" the x declines Peter and the 5 declines Pete Smith, which makes two
    // candidates. The space at the end of the last two entries answers the prompt under the
    // message box.
    const Case cases[] = {
        {"an empty entry", "\r", {}, 0},
        {"N to every candidate", "pete\rnn", {}, 2},
        {"any other key counts as N", "pete\rx5", {}, 2},
        {"Q to the first", "pete\rq", {}, 1},
        {"no such player", "zed\r ", {"", "Sorry there is no", "zed", "playing Quorvel!"}, 0},
        {"himself", "sys\ry ", {"", "You can't delete yourself!"}, 1},
    };
    for (const Case& c : cases) {
        fake.line_output.clear();
        ASSERT_EQ(run(c.keys, settings::delete_player), -1) << c.what;
        // Compared byte for byte, so a write that changes even a link or a date counts as a
        // failure.
        EXPECT_EQ(data_file(), before) << c.what;
        // The switch the dialogue turns on for its candidates must be off again on each way out,
        // or later boxes would show the counts too.
        EXPECT_FALSE(visit.show_slot_counts) << c.what;
        int candidates = 0;
        // Each prompt found is one candidate offered. The step by one moves the search past the
        // prompt just counted.
        for (std::size_t at = 0; (at = fake.line_output.find("Delete (Y/N/Q)", at)) != std::string::npos; ++at)
            ++candidates;
        EXPECT_EQ(candidates, c.candidates) << c.what;
        EXPECT_EQ(testing::contains(fake.line_output, "Spacebar to continue"), !c.box.empty()) << c.what;
        if (!c.box.empty()) {
            Screen screen;
            screen.feed(fake.line_output);
            EXPECT_EQ(box_texts(screen), c.box) << c.what << "\n" << screen.dump();
        }
    }
}

// Two whole visits share one directory, so the sysop deletes a record that an earlier visit wrote
// itself and not one built by the fixture.
TEST(DeleteInAVisit, TheSysopDeletesAPlayerWhoCalledBefore) {
    testing::TempDir dir;
    testing::Caller bob;
    bob.user_number = 2;
    bob.name = "Bob";
    bob.security = 10;
    testing::FakePlatform first;
    first.type_locally("qy"); // quits and stays on the player list
    ASSERT_EQ(testing::run_visit(first, dir, bob), 0) << first.console_output;

    testing::FakePlatform second;
    // The s and d lead to the dialogue, then the name, Enter and y delete Bob. What follows leaves
    // the menus and, as in the first visit, keeps the caller on the player list.
    second.type_locally("sdbob\ryqqy");
    ASSERT_EQ(testing::run_visit(second, dir), 0) << second.console_output;
    const std::string file = stored_data(dir);
    const auto header = record_at<HeaderRecord>(file, 0);
    Lines players;
    // Follows the links in the file and not the record types, so Bob would still show up if his
    // record had been freed but not unlinked.
    for (int n = header.list_head[type_player]; n != 0; n = record_at<PlayerRecord>(file, n).next_record)
        players.push_back(record_at<PlayerRecord>(file, n).name);
    EXPECT_EQ(players, Lines {"Sysop"});
}

} // namespace
} // namespace quorvel
