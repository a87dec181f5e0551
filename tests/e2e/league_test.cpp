// The league's commands run as the sysops run them: three boards set up
// with create, add-board and join; challenges from one member's players to
// the other's through the hub by sync; the status; leaving; and every
// command line that must be refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "e2e/league_setup.h"

namespace quorvel {
namespace {

using namespace testing;

// The two challenges are followed hop by hop: each board's sync is run by hand after a carry, and
// its summary is compared whole, so an action applied, passed on or written once too often fails
// at the board where it happens. settle() comes first because it returns only when a carry finds
// no file to move; the counts in the summaries are then those of the challenges alone.
TEST(League, ActionsGoFromMemberToMemberThroughTheHubAndTheStatusCountsThem) {
    LeagueOfThree league;
    league.set_up();
    league.give_players();
    league.settle(); // the rosters go round
    // The exit code is not looked at here: parse() throws on text that is no JSON, so a status
    // that printed only an error ends the test at this call.
    const auto json_status = [](const std::string& board) {
        return nlohmann::json::parse(run_quorvel("league status --json", board).out);
    };
    // Joining and the rosters may have counted on the links already, so the later checks look at
    // the growth since this point and not at totals.
    const nlohmann::json before = json_status(league.hub);
    // Ann and Amy of ALPHA challenge Bob of BETA.
    LeagueOfThree::act(league.alpha, [&](datafile::Store& store) {
        // Players 1 and 2 are Ann and Amy, one challenge each: that makes the "2 written" of
        // ALPHA's sync and the 2 that the hub passes on.
        for (int user : {1, 2}) challenge(store, league.alpha, user, "Bob@BETA");
    });
    const CommandRun sent = run_quorvel("league sync", league.alpha);
    EXPECT_EQ(sent.code, 0) << sent.err;
    EXPECT_EQ(sent.out, "league sync: 0 applied, 0 passed on, 0 duplicates dropped, 0 held, 2 written\n");
    // A carry moves a file one hop only, from ALPHA's out to the hub's from-ALPHA. It gets no
    // further until the hub's sync has written it into to-BETA, so each hop needs a carry and then
    // a sync of the board it reached.
    league.carry();
    // Three written for two passed on: the two challenges for BETA and the acknowledgement that
    // goes back to ALPHA.
    EXPECT_EQ(run_quorvel("league sync", league.hub).out,
              "league sync: 0 applied, 2 passed on, 0 duplicates dropped, 0 held, 3 written\n");
    league.carry();
    EXPECT_EQ(run_quorvel("league sync", league.beta).out,
              "league sync: 2 applied, 0 passed on, 0 duplicates dropped, 0 held, 1 written\n");
    // BETA's ledger sees the games from its own side: the challenger is the remote player and Bob
    // the local one. The ids keep the tag of the board where the challenge was made, with a number
    // that counts up there, so the first is ALPHA-1 on BETA too.
    std::vector<std::string> challenges;
    for (const league::LeagueGame& game : LeagueOfThree::ledger(league.beta).games)
        challenges.push_back(game.id + " " + game.remote_player + " " + game.local_player);
    EXPECT_EQ(challenges, (std::vector<std::string> {"ALPHA-1 Ann@ALPHA Bob@BETA", "ALPHA-2 Amy@ALPHA Bob@BETA"}));
    // Only BETA's file moves now. The hub's file for ALPHA went with the carry before, which
    // empties the folders of both directions, and has lain in ALPHA's in folder since.
    league.carry();
    // The hub's acknowledgement reaches ALPHA; taking it in says nothing (cron
    // mails what a command prints).
    const CommandRun acknowledged = run_quorvel("league sync", league.alpha);
    EXPECT_EQ(acknowledged.code, 0) << acknowledged.err;
    EXPECT_EQ(acknowledged.out, "");
    // BETA's answer still has to be taken in by the hub, and whatever that sets off must run out
    // within these two rounds.
    for (int round = 0; round < 2; ++round) {
        league.carry();
        for (const std::string& board : {league.hub, league.alpha, league.beta}) run_quorvel("league sync", board);
    }
    // Nothing left to move shows that the exchange ends: if acknowledgements were themselves
    // acknowledged, files would go round for ever.
    EXPECT_EQ(league.carry(), 0);
    EXPECT_EQ(run_quorvel("league sync", league.hub).out, ""); // nothing to do says nothing

    const nlohmann::json after = json_status(league.hub);
    // This must stop the test on failure, since the lines below index both links and a const json
    // array does not check its bounds.
    ASSERT_EQ(after["links"].size(), 2u);
    // The links stand in the order in which set_up() added the boards, ALPHA at 0 and BETA at 1.
    // Each count must have grown by exactly the two challenges, so the acknowledgements and the
    // idle syncs since then may not add to it.
    EXPECT_EQ(after["links"][0]["in"], before["links"][0]["in"].get<int>() + 2);
    EXPECT_EQ(after["links"][1]["out"], before["links"][1]["out"].get<int>() + 2);
    const CommandRun status = run_quorvel("league status", league.hub);
    EXPECT_EQ(status.code, 0);
    EXPECT_NE(status.out.find("league SPRING27: this board is HUB (21:1/100@league), the hub\n"), std::string::npos)
        << status.out;
    // The expected line is built from the numbers of the JSON status, so the two forms of the
    // status must agree. It ends at "heard from ", which leaves what follows out of the
    // comparison.
    const std::string alpha_line = "ALPHA (21:1/200@league): " + after["links"][0]["in"].dump() + " in, " +
                                   after["links"][0]["out"].dump() +
                                   " out, 0 waiting for an answer, 0 held, 0 refused; heard from ";
    EXPECT_NE(status.out.find(alpha_line), std::string::npos) << alpha_line << "\n" << status.out;
    EXPECT_NE(status.out.find("BETA (21:1/300@league): " + after["links"][1]["in"].dump() + " in, " +
                              after["links"][1]["out"].dump() + " out, 0 waiting"),
              std::string::npos)
        << status.out;
    const auto json = json_status(league.alpha);
    EXPECT_EQ(json["league"], "SPRING27");
    EXPECT_EQ(json["hub"], false);
    ASSERT_EQ(json["links"].size(), 1u);
    EXPECT_EQ(json["links"][0]["tag"], "HUB");
    // Both ends of one link must count alike: what ALPHA has sent is what the hub has received.
    // This can be asked only now that no file is on its way.
    EXPECT_EQ(json["links"][0]["out"], after["links"][0]["in"]);
    EXPECT_EQ(json["links"][0]["waiting"], 0);
    for (const std::string& board : {league.hub, league.alpha, league.beta})
        EXPECT_EQ(run_quorvel("check", board).code, 0) << board;
}

TEST(League, ABoardLeavesAndTheHubStays) {
    LeagueOfThree league;
    league.set_up();
    // ALPHA and BETA are both linked at this point, which is what holds the hub back; a member may
    // go at any time, as BETA does next.
    CommandRun run = run_quorvel("league leave", league.hub);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("the hub keeps its league while boards are linked to it"), std::string::npos);
    run = run_quorvel("league leave", league.beta);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "this board left the league SPRING27\n");
    // The ledger file goes with the membership, and the status that follows must then answer that
    // there is no league.
    EXPECT_FALSE(std::filesystem::exists(league.beta + "quorvel.lge"));
    run = run_quorvel("league status", league.beta);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("this board is in no league"), std::string::npos) << run.err;
}

// A draw that no one agreed to (here: BETA left the league with the game
// on) is named for what it was where the game stays: in export's comment, in
// dump's league part and in the site's "How it ended".
TEST(League, ExportDumpAndTheSiteTellADrawTheLeagueDecidedFromOneAgreed) {
    LeagueOfThree league;
    league.set_up();
    league.give_players();
    league.settle();
    LeagueOfThree::act(league.alpha, [&](datafile::Store& store) { challenge(store, league.alpha, 1, "Bob@BETA"); });
    league.settle();
    LeagueOfThree::act(league.beta, [&](datafile::Store& store) {
        PlayerRecord bob = LeagueOfThree::player(store, 1);
        // Bob's record is fresh, so the only challenge lies in his first slot. A slot holds the
        // challenge's number with the mark set in it: mark | 1 stands for challenge 1, and
        // clearing the mark gives the number that answer_challenge() takes. A failed ASSERT leaves
        // only this lambda, and the test goes on after act().
        ASSERT_TRUE(bob.slots[0] & k_challenge_mark);
        game::answer_challenge(store, bob, bob.slots[0] & ~k_challenge_mark, true);
    });
    league.settle();
    ASSERT_EQ(run_quorvel("league leave", league.beta).code, 0);
    // The hub has to come first: the first carry brings it BETA's farewell, its sync writes the
    // news for ALPHA, and the second carry delivers that. The other way round ALPHA would sync
    // before there was anything to read. settle() would also sync BETA, which is no longer in the
    // league.
    for (const std::string* board : {&league.hub, &league.alpha}) { // BETA's last poll, and the hub's word on
        league.carry();
        ASSERT_EQ(run_quorvel("league sync", *board).code, 0) << *board;
    }

    const CommandRun exported = run_quorvel("export", league.alpha);
    EXPECT_NE(exported.out.find("{Drawn: the board BETA left the league} 1/2-1/2"), std::string::npos) << exported.out;
    // The reason must replace the usual wording, not stand beside it; the site's pages are held to
    // the same below.
    EXPECT_EQ(exported.out.find("by agreement"), std::string::npos) << exported.out;
    const nlohmann::json dumped = nlohmann::json::parse(run_quorvel("dump --json", league.alpha).out);
    ASSERT_EQ(dumped["games"].size(), 1u);
    EXPECT_EQ(dumped["games"][0]["league"]["ended_by"], "the board BETA left the league") << dumped["games"][0];
    const std::string site = league.root.path() + "site";
    ASSERT_EQ(run_quorvel("site " + site, league.alpha).code, 0);
    for (const char* page : {"/index.html", "/game-1.html"}) {
        std::ifstream in(site + page);
        const std::string html(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(html.find("The board BETA left the league"), std::string::npos) << page << "\n" << html;
        EXPECT_EQ(html.find("Agreed by both players"), std::string::npos) << page;
    }
}

// All cases run one after another on the same league, so a refused command must also change
// nothing. GAMMA at 21:1/400 is tried again and again: had one attempt been taken, the later ones
// would be refused as already in the league and not for the reason they expect.
TEST(League, CommandLinesThatCannotBeUsedAreRefusedWithTheReason) {
    LeagueOfThree league;
    league.set_up();
    // Two folders that can be used, so that a case which adds them fails by its other words alone.
    const std::string folders = " --outbox " + league.hub + "x --inbox " + league.hub + "y";
    // Each row has the command line, the board it is run on and a part of the expected message.
    // Some rows turn on a detail: "alpha" with a new address is still refused, because tags are
    // compared without regard to case; and in the last row a data file stands where a folder would
    // be needed, so the system's own "Not a directory" is passed on.
    const struct {
        std::string words;
        const std::string* board;
        const char* said;
    } cases[] = {
        {"league create SPRING28 --address 21:1/100 --tag HUB", &league.hub, "this board is in a league already"},
        {"league add-board --address 21:1 --tag GAMMA" + folders, &league.hub, "\"21:1\" is no FTN address"},
        {"league add-board --address 21:1/400 --tag GA" + folders, &league.hub, "\"GA\" is no board tag"},
        {"league add-board --address 21:1/400 --tag alpha" + folders, &league.hub, "ALPHA (21:1/200@league) is in the league already"},
        {"league add-board --address 21:1/100@league --tag GAMMA" + folders, &league.hub, "this board's own tag or address"},
        {"league add-board --address 21:1/400 --tag GAMMA --outbox " + league.hub_to("ALPHA") + " --inbox " + league.hub + "y",
         &league.hub, "every board needs an outbox of its own"},
        {"league add-board --address 21:1/400 --tag GAMMA --outbox x --inbox y", &league.hub, "as an absolute path"},
        {"league add-board --address 21:1/400 --tag GAMMA", &league.hub, "give --outbox"},
        {"league add-board --address 21:1/400 --tag GAMMA" + folders, &league.alpha, "only the hub adds boards"},
        {"league join QVL1-AAAA --address 21:1/400 --tag GAMMA" + folders, &league.alpha, "in a league already"},
        {"league status --verbose", &league.hub, "what is \"--verbose\"?"},
        {"league sync now", &league.hub, "too many words"},
        {"league play", &league.hub, "what is \"play\"?"},
        {"league", &league.hub, "name a command"},
        {"league abandon HUB-7", &league.hub, "quorvel league abandon: no league game of this board is called HUB-7\n"},
        {"league add-board --address 21:1/400 --tag GAMMA --outbox " + league.hub + "QUORVEL.DAT/to-GAMMA --inbox " +
             league.hub + "y",
         &league.hub, "QUORVEL.DAT/to-GAMMA cannot be made: Not a directory"},
    };
    for (const auto& c : cases) {
        const CommandRun run = run_quorvel(c.words, *c.board);
        EXPECT_EQ(run.code, 2) << c.words;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.words << "\n" << run.err;
        // Standard output stays empty on a refusal, since callers take it as the result: what
        // add-board prints there is the join code.
        EXPECT_EQ(run.out, "") << c.words;
    }
    // A command line that cannot be used is followed by the usage; a game
    // that cannot be abandoned is no fault of the command line.
    EXPECT_NE(run_quorvel("league", league.hub).err.find("usage: quorvel league create"), std::string::npos);
    // Comparing the whole text proves that no usage follows. The next check can only search for
    // "usage:", as its message has a path in it.
    EXPECT_EQ(run_quorvel("league abandon HUB-7", league.hub).err,
              "quorvel league abandon: no league game of this board is called HUB-7\n");
    EXPECT_EQ(run_quorvel("league add-board --address 21:1/400 --tag GAMMA --outbox " + league.hub + "QUORVEL.DAT/x --inbox " +
                              league.hub + "y",
                          league.hub)
                  .err.find("usage:"),
              std::string::npos);
}

// A sysop names the folders where the mailer's spool will be, as the guide
// does (/var/spool/ftn/league/to-ALPHA): those above them are made too.
TEST(League, TheFoldersOfALinkAreMadeWithTheFoldersAboveThem) {
    // set_up() is not called, because it would link the boards through folders directly below
    // existing ones.
    LeagueOfThree league;
    for (const std::string& board : {league.hub, league.alpha}) {
        std::filesystem::create_directories(board);
        std::ofstream(board + "QUORVEL.DAT", std::ios::binary) << bytes_of(default_header());
    }
    ASSERT_EQ(run_quorvel("league create SPRING27 --address 21:1/100@league --tag HUB", league.hub).code, 0);
    // Not one of these three levels exists yet, so both add-board and join meet folders whose
    // parents are missing.
    const std::string spool = league.root.path() + "spool/ftn/league/";
    const CommandRun added = run_quorvel("league add-board --address 21:1/200@league --tag ALPHA --outbox " + spool +
                                             "to-ALPHA --inbox " + spool + "from-ALPHA",
                                         league.hub);
    ASSERT_EQ(added.code, 0) << added.err;
    // The last character of the output is the newline after the code, which may not become part of
    // the command line.
    const CommandRun joined = run_quorvel("league join " + added.out.substr(0, added.out.size() - 1) +
                                              " --address 21:1/200@league --tag ALPHA --outbox " + spool +
                                              "ALPHA/out --inbox " + spool + "ALPHA/in",
                                          league.alpha);
    ASSERT_EQ(joined.code, 0) << joined.err;
    for (const char* folder : {"to-ALPHA", "from-ALPHA", "ALPHA/out", "ALPHA/in"})
        EXPECT_TRUE(std::filesystem::is_directory(spool + folder)) << folder;
}

TEST(League, AJoinMustMatchTheBoardTheHubAdded) {
    LeagueOfThree league;
    std::filesystem::create_directories(league.hub);
    std::filesystem::create_directories(league.alpha);
    for (const std::string& board : {league.hub, league.alpha})
        std::ofstream(board + "QUORVEL.DAT", std::ios::binary) << bytes_of(default_header());
    ASSERT_EQ(run_quorvel("league create SPRING27 --address 21:1/100@league --tag HUB", league.hub).code, 0);
    const std::string code = run_quorvel("league add-board --address 21:1/200@league --tag ALPHA --outbox " +
                                             league.hub_to("ALPHA") + " --inbox " + league.hub_from("ALPHA"),
                                         league.hub)
                                 .out;
    const std::string folders = " --outbox " + league.alpha + "out --inbox " + league.alpha + "in";
    // The code is whole here, with only its newline cut off, and the address is right; the tag
    // alone differs from what the hub entered, and the code lets ALPHA's board find that out
    // without asking the hub.
    CommandRun run = run_quorvel("league join " + code.substr(0, code.size() - 1) + " --address 21:1/200@league --tag BETA" +
                                     folders,
                                 league.alpha);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("the hub added this board as ALPHA (21:1/200@league), not as BETA (21:1/200@league)"),
              std::string::npos)
        << run.err;
    // Now the tag is right and the code is one character short: of "ABCD\n", size() - 1 leaves
    // "ABCD" and size() - 2 leaves "ABC".
    run = run_quorvel("league join " + code.substr(0, code.size() - 2) + " --address 21:1/200@league --tag ALPHA" + folders,
                      league.alpha);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("that is no join code"), std::string::npos) << run.err;
    // Checked after both attempts: neither refusal may leave a ledger behind, or the board would
    // count as being in a league.
    EXPECT_FALSE(std::filesystem::exists(league.alpha + "quorvel.lge"));
}

TEST(League, ABoardWithoutADataFileIsToldSo) {
    TempDir board;
    // The folder is empty and the words are in order, so the missing data file is the only thing
    // left to refuse.
    const CommandRun run = run_quorvel("league create SPRING27 --address 21:1/100 --tag HUB", board.path());
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, board.path() + "QUORVEL.DAT: there is no data file here; run the door once first (the data "
                                      "file is made at the first visit)\n");
    EXPECT_FALSE(board.exists("quorvel.lge"));
}

} // namespace
} // namespace quorvel
