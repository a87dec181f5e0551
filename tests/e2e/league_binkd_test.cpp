// Three boards on this machine, each with its own binkd (Debian's), set up
// with the binkd lines of the sysop's guide as they stand: the hub's binkd
// listens on a free loopback port, the members poll it as their cron would,
// and every session's exec line runs "quorvel league sync". Actions go from
// ALPHA to BETA through the hub with one packet held back a while, one
// duplicated, one changed on the way, and the hub's binkd killed with
// SIGKILL and started again between sessions. Skipped where binkd is not
// installed or cannot listen.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "e2e/league_setup.h"
#include "game/challenge_actions.h"
#include "league/inbox.h"
#include "support/guide_text.h"
#include "support/line_visit.h"

namespace quorvel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr const char* k_binkd = "/usr/sbin/binkd";
// A file that keeps a session going for a while: the members' binkd sends
// it at 32 000 bytes a second, so eight seconds.
constexpr const char* k_bulk_name = "BULK.DAT";
constexpr std::size_t k_bulk_bytes = 256000;

// A port on the loopback that nothing listens on now.
int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool listening(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// binkd's own lines of a board's binkd.cfg, as the guide gives them, with
// the test's folders and the board's address, and the test's log, pid file
// and port.
std::string base_config(const std::string& board, const std::string& address, int port) {
    fs::create_directories(board + "binkd/outbound");
    fs::create_directories(board + "binkd/inbound");
    std::string config = replaced(fenced_block("# Every board's binkd.cfg"),
                                  {{"/var/spool/ftn/outb", board + "binkd/outbound"},
                                   {"/var/spool/ftn/inb", board + "binkd/inbound"},
                                   {"21:1/200@league", address}}) +
                         "log " + board + "binkd/binkd.log\nloglevel 4\nconlog 0\n" + "pid-file " + board +
                         "binkd/binkd.pid\n";
    if (port != 0) config += "iport " + std::to_string(port) + "\n";
    else config += std::string("limit-rate 32000 ") + k_bulk_name + "\n";
    return config;
}

class LeagueBinkd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(k_binkd)) GTEST_SKIP() << k_binkd << " is not installed (Debian's package binkd)";
        league.set_up();
        port = free_port();
        const auto lines = [&](const std::string& marker, const std::string& board,
                               const std::map<std::string, std::string>& more) {
            std::map<std::string, std::string> names = more;
            names["/var/spool/ftn/league/"] = board;
            names["/usr/local/lib/quorvel/quorvel"] = board + "quorvel";
            names["/var/games/quorvel"] = board;
            names["hub.example.org"] = "127.0.0.1:" + std::to_string(port);
            return replaced(fenced_block(marker), names);
        };
        // The program, as the exec line runs it, noting each run's end: the
        // hub's binkd runs it after the session, when the member's poll may
        // have ended already.
        for (const std::string& board : {league.hub, league.alpha, league.beta}) {
            std::ofstream(board + "quorvel") << "#!/bin/sh\n" << QUORVEL_BINARY << " \"$@\"\necho >> " << board
                                             << "synced\n";
            fs::permissions(board + "quorvel", fs::perms::owner_all);
        }
        hub_config = league.hub + "binkd.cfg";
        std::ofstream(hub_config) << base_config(league.hub, "21:1/100@league", port)
                                  << lines("# The hub's binkd.cfg", league.hub, {});
        for (const auto& [board, address, password] :
             {std::tuple {league.alpha, "21:1/200@league", "alphapass"}, std::tuple {league.beta, "21:1/300@league", "betapass"}})
            std::ofstream(board + "binkd.cfg") << base_config(board, address, 0)
                                               << lines("# ALPHA's binkd.cfg", board, {{"alphapass", password}});
        start_hub();
    }

    void TearDown() override { stop_hub(SIGTERM); }

    void start_hub() {
        hub_pid = ::fork();
        if (hub_pid == 0) {
            ::setpgid(0, 0); // a group of its own, with the process of each session it forks
            const std::string log = league.hub + "binkd/console.txt";
            (void)!std::freopen(log.c_str(), "a", stdout);
            (void)!std::freopen(log.c_str(), "a", stderr);
            ::execl(k_binkd, k_binkd, "-s", hub_config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(hub_pid, hub_pid);
        for (int tries = 0; tries < 100 && !listening(port); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!listening(port)) GTEST_SKIP() << "binkd cannot listen on 127.0.0.1:" << port;
    }

    // The hub's binkd and its sessions.
    void stop_hub(int signal) {
        if (hub_pid <= 0) return;
        ::kill(-hub_pid, signal);
        ::waitpid(hub_pid, nullptr, 0);
        hub_pid = -1;
    }

    // A member's session with the hub, as its cron starts it, and the end of
    // the syncs that its exec lines start on either side.
    void poll(const std::string& board, const std::string& tag) {
        const bool to_hub = packets_in(board + "out") > 0;
        const bool from_hub = packets_in(league.hub_to(tag)) > 0;
        const int hub_syncs = syncs(league.hub);
        const int board_syncs = syncs(board);
        const std::string line = std::string("timeout 60 ") + k_binkd + " -p -P 21:1/100@league " + board +
                                 "binkd.cfg >> " + board + "binkd/console.txt 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << board;
        for (int tries = 0; tries < 400; ++tries) {
            if (syncs(league.hub) >= hub_syncs + to_hub && syncs(board) >= board_syncs + from_hub) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the exec lines' syncs did not end after the poll of " << board;
    }

    static int packets_in(const std::string& folder) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file();
        return count;
    }

    static int syncs(const std::string& board) {
        const std::string runs = read_file(board + "synced");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }

    nlohmann::json status(const std::string& board) {
        return nlohmann::json::parse(run_quorvel("league status --json", board).out);
    }

    std::string first_packet(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names.empty() ? "" : folder + "/" + names.front();
    }

    LeagueOfThree league;
    int port = 0;
    std::string hub_config;
    pid_t hub_pid = -1;
};

TEST_F(LeagueBinkd, ActionsReachTheOtherMemberOnceInOrderWhateverTheWayDoes) {
    league.give_players();
    league.settle(); // the rosters go round
    const int hub_in = status(league.hub)["links"][0]["in"], beta_in = status(league.beta)["links"][0]["in"];
    // Ann of ALPHA challenges Bob of BETA and withdraws the challenge: the
    // withdrawal is refused unless it comes after the challenge.
    int challenge_record = 0;
    LeagueOfThree::act(league.alpha, [&](datafile::Store& store) {
        challenge(store, league.alpha, 1, "Bob@BETA");
        challenge_record = LeagueOfThree::player(store, 1).slots[0] & ~k_challenge_mark;
    });
    ASSERT_EQ(run_quorvel("league sync", league.alpha).code, 0);
    LeagueOfThree::act(league.alpha, [&](datafile::Store& store) {
        PlayerRecord ann = LeagueOfThree::player(store, 1);
        ASSERT_TRUE(game::retract_challenge(store, ann, challenge_record));
    });
    ASSERT_EQ(run_quorvel("league sync", league.alpha).code, 0);
    // The first is held back a while, the second goes twice.
    const std::string first = first_packet(league.alpha + "out");
    fs::rename(first, league.root.file("held-back"));
    const std::string second = first_packet(league.alpha + "out");
    fs::copy_file(second, league.alpha + "out/0000ZZZZ.QVL");
    poll(league.alpha, "ALPHA");
    EXPECT_EQ(status(league.hub)["links"][0]["held"], 1);
    EXPECT_EQ(status(league.hub)["links"][0]["in"], hub_in);

    stop_hub(SIGKILL);
    start_hub();
    fs::rename(league.root.file("held-back"), first);
    poll(league.alpha, "ALPHA");
    EXPECT_EQ(status(league.hub)["links"][0]["in"], hub_in + 2);
    EXPECT_EQ(status(league.hub)["links"][1]["waiting"], 2);
    poll(league.beta, "BETA");
    const auto games_of = [](const std::string& board) {
        std::vector<std::string> games;
        for (const league::LeagueGame& game : LeagueOfThree::ledger(board).games) {
            std::string text = game.id + " " + game.result + ":";
            for (const league::Logged& action : game.actions)
                text += " " + nlohmann::json::parse(action.text).value("kind", "");
            games.push_back(text);
        }
        return games;
    };
    EXPECT_EQ(games_of(league.beta), std::vector<std::string> {"ALPHA-1 retracted: challenge retract"});
    LeagueOfThree::act(league.beta, [](datafile::Store& store) {
        for (std::uint16_t slot : LeagueOfThree::player(store, 1).slots) EXPECT_EQ(slot, 0);
    });

    // A third, Amy's challenge, changed on the way, is refused and kept in bad/.
    LeagueOfThree::act(league.alpha, [&](datafile::Store& store) { challenge(store, league.alpha, 2, "Bob@BETA"); });
    ASSERT_EQ(run_quorvel("league sync", league.alpha).code, 0);
    const std::string third = first_packet(league.alpha + "out");
    std::string text = read_file(third);
    text.replace(text.find("Amy@ALPHA"), 3, "Ann");
    std::ofstream(third, std::ios::binary) << text;
    poll(league.alpha, "ALPHA");
    EXPECT_EQ(read_file(league.hub_from("ALPHA") + "/bad/" + fs::path(third).filename().string()), text);
    EXPECT_NE(read_file(league.hub + "quorvel.er1").find("its MAC is wrong"), std::string::npos);

    // The acknowledgements go round: only the third waits, for its resending.
    poll(league.beta, "BETA");
    poll(league.alpha, "ALPHA");
    EXPECT_EQ(status(league.hub)["links"][1]["waiting"], 0);
    EXPECT_EQ(status(league.beta)["links"][0]["in"], beta_in + 2);
    EXPECT_EQ(status(league.alpha)["links"][0]["waiting"], 1);
    EXPECT_EQ(status(league.hub)["links"][0]["refused"], 1);
    EXPECT_TRUE(LeagueOfThree::ledger(league.hub).games.empty());
    EXPECT_EQ(games_of(league.beta), std::vector<std::string> {"ALPHA-1 retracted: challenge retract"});
    for (const std::string& board : {league.hub, league.alpha, league.beta})
        EXPECT_EQ(run_quorvel("check", board).code, 0) << board;
}

// Callers of ALPHA and BETA on ptys play a short game through the hub, each
// visit's packets going out at its end and the members polling the hub as
// their cron would: Ann of ALPHA challenges Bob of BETA, who accepts and
// moves; Ann answers; Bob resigns. On the way the hub's binkd is killed
// with SIGKILL in a session, with files on their way, and started again; a
// copy of one packet is changed (refused, in bad/), one goes twice and one
// is held back a while.
class LeagueCallers : public LeagueBinkd {
protected:
    // A visit of the board's player 1, his keys after log-on given by `play`.
    void visit_as(const std::string& board, const char* name, const std::function<void(LineVisit&)>& play) {
        TempDir caller;
        fs::create_symlink(QUORVEL_BINARY, caller.file("quorvel"));
        LineVisit visit(caller, Caller {.user_number = 1, .name = name, .security = 10, .remote = 1, .com_port = 1},
                        LineVisitOptions {.environment = {{"QUORVEL_DIR", board}}});
        play(visit);
        EXPECT_EQ(visit.end(), 0) << name << "\n" << visit.received();
        EXPECT_EQ(run_quorvel("check", board).code, 0) << board;
    }
    static void quit(LineVisit& visit) { visit.answer("Your Selection ?", "q"); }
    // From the main menu: the game of the caller's turn, the move, back.
    static void move(LineVisit& visit, const std::string& squares) {
        visit.answer("Your Selection ?", "t");
        visit.answer("(Q)uit ", "m");
        visit.answer("Move from : ", squares);
        visit.answer("Is this move OK? (Y/N) ", "y");
        visit.answer("(Q)uit ", "q");
    }
    // Both members poll, so that what either made reaches the other.
    void round_trip() {
        poll(league.alpha, "ALPHA");
        poll(league.beta, "BETA");
        poll(league.alpha, "ALPHA");
    }
    // The packet file in the folder that holds the text.
    static std::string packet_with(const std::string& folder, const std::string& text) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && read_file(entry.path()).find(text) != std::string::npos) return entry.path();
        ADD_FAILURE() << "no packet in " << folder << " holds " << text;
        return "";
    }
    std::string ledger(const std::string& board) { return read_file(board + "quorvel.lgg"); }
    nlohmann::json game_of(const std::string& board) {
        const nlohmann::json json = nlohmann::json::parse(ledger(board));
        for (const auto& game : json["ledger"]["games"]) return game;
        return {};
    }
};

TEST_F(LeagueCallers, AnnOfAlphaAndBobOfBetaPlayAGameThroughTheHub) {
    const auto first_visit = [](LineVisit& visit) {
        quit(visit);
        visit.answer("challenge you?", "y"); // stay on the player list
    };
    visit_as(league.alpha, "Ann", first_visit);
    visit_as(league.beta, "Bob", first_visit);
    round_trip();
    visit_as(league.alpha, "Ann", [](LineVisit& ann) {
        ann.answer("Quit to BBS", "c");
        ann.answer("Challenge another player", "c");
        ann.answer("like to challenge?", "bob\r");
        ann.answer("Bob@BETA", "");
        ann.answer("Challenge (Y/N/Q)", "y");
        ann.answer("I'll play red", "rqq");
    });
    // The challenge goes twice; a changed copy of it goes too.
    const std::string challenge = packet_with(league.alpha + "out", "challenge");
    fs::copy_file(challenge, league.alpha + "out/0000ZZZZ.QVL");
    std::string changed = read_file(challenge);
    changed.replace(changed.find("Ann@ALPHA"), 3, "Amy");
    std::ofstream(league.alpha + "out/0000ZZZY.QVL", std::ios::binary) << changed;
    round_trip();
    EXPECT_EQ(league::packet_files_in(league.hub_from("ALPHA") + "/bad"), 1);

    visit_as(league.beta, "Bob", [](LineVisit& bob) {
        bob.answer("Accept the challenge ?", "y");
        bob.answer("Take your turn(s) now", "");
        move(bob, "c3d4"); // black moves first
        quit(bob);
    });
    // Bob's packets: the answer held back a while, the move first.
    const std::string answer = packet_with(league.beta + "out", "answer");
    fs::rename(answer, league.root.file("held-back"));
    poll(league.beta, "BETA");
    EXPECT_EQ(status(league.hub)["links"][1]["held"], 1);
    // The hub's binkd is killed in Bob's next session, while files are on
    // their way: the answer goes with a bulk file (no packet: the league
    // leaves it alone) that BETA's binkd sends slowly, and the kill comes
    // once the hub has begun to receive it. Then it is started again.
    fs::rename(league.root.file("held-back"), answer);
    std::ofstream(league.beta + "out/" + k_bulk_name, std::ios::binary) << std::string(k_bulk_bytes, 'x');
    const std::string hub_log = league.hub + "binkd/binkd.log";
    const std::size_t logged = read_file(hub_log).size();
    std::thread session([&] {
        std::system((std::string("timeout 60 ") + k_binkd + " -p -P 21:1/100@league " + league.beta + "binkd.cfg >> " +
                     league.beta + "binkd/console.txt 2>&1")
                        .c_str());
    });
    const auto log_since = [&] { return read_file(hub_log).substr(logged); };
    for (int tries = 0; tries < 3000 && log_since().find(std::string("receiving ") + k_bulk_name) == std::string::npos;
         ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop_hub(SIGKILL);
    session.join();
    const std::string session_log = log_since();
    ASSERT_NE(session_log.find(std::string("receiving ") + k_bulk_name), std::string::npos) << session_log;
    EXPECT_EQ(session_log.find(std::string("rcvd: ") + k_bulk_name), std::string::npos)
        << "the session ended before the kill\n" << session_log;
    fs::remove(league.beta + "out/" + k_bulk_name);
    // The cut session's busy flag for BETA stays behind and would turn
    // BETA's sessions away; the sysop removes it, as the guide says.
    int flags = 0;
    for (const auto& entry : fs::recursive_directory_iterator(league.hub + "binkd/outbound"))
        if (entry.path().extension() == ".bsy") flags += fs::remove(entry.path());
    EXPECT_EQ(flags, 1);
    start_hub();
    // What the cut session brought waits for the hub's next round: cron's.
    ASSERT_EQ(run_quorvel("league sync", league.hub).code, 0);
    round_trip();
    poll(league.beta, "BETA");
    round_trip();

    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%m/%d/%y", std::localtime(&now));
    visit_as(league.alpha, "Ann", [&](LineVisit& ann) {
        ann.answer("accepted your challenge on", "");
        ann.answer(today, " ");
        move(ann, "g3h4");
        quit(ann);
    });
    round_trip();
    visit_as(league.beta, "Bob", [](LineVisit& bob) {
        bob.answer("Your Selection ?", "t");
        bob.answer("(Q)uit ", "s");
        bob.answer("resign and take a loss", "y");
        bob.answer("(N)otes  (Q)uit ", "q");
        quit(bob);
    });
    round_trip();

    const nlohmann::json on_alpha = game_of(league.alpha), on_beta = game_of(league.beta);
    EXPECT_EQ(on_alpha["result"], "won");
    EXPECT_EQ(on_beta["result"], "lost");
    ASSERT_EQ(on_alpha["actions"].size(), 5u) << ledger(league.alpha);
    ASSERT_EQ(on_beta["actions"].size(), 5u) << ledger(league.beta);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(on_alpha["actions"][i]["position"], on_beta["actions"][i]["position"]) << i;
    // Whatever the cut session left, each packet was applied once: none is
    // held or left in an inbox, and the hub refused only the changed copy.
    for (const std::string& board : {league.hub, league.alpha, league.beta})
        for (const auto& link : status(board)["links"]) EXPECT_EQ(link["held"], 0) << board;
    for (const std::string& inbox : {league.hub_from("ALPHA"), league.hub_from("BETA"), league.alpha + "in", league.beta + "in"})
        EXPECT_EQ(league::packet_files_in(inbox), 0) << inbox;
    EXPECT_EQ(status(league.hub)["links"][0]["refused"], 1);
    EXPECT_EQ(status(league.hub)["links"][1]["refused"], 0);
    visit_as(league.alpha, "Ann", [](LineVisit& ann) {
        ann.answer("Bob@BETA RESIGNED!", "");
        ann.answer("Spacebar to continue", " ");
        quit(ann);
    });
    for (const std::string& board : {league.hub, league.alpha, league.beta})
        EXPECT_EQ(run_quorvel("check", board).code, 0) << board;
}

} // namespace
} // namespace quorvel
