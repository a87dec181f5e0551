// The league's commands: create and add-board on the hub, join on a member,
// sync, status, abandon and leave everywhere. sync runs the round on the
// data file (league/round.h).
#include "tools/league_command.h"

#include <functional>
#include <map>

#include "core/format.h"
#include "core/door_info.h"
#include "datafile/store.h"
#include "league/boards.h"
#include "league/join_code.h"
#include "league/quiet.h"
#include "league/round.h"
#include "league/state.h"
#include "league/status.h"
#include "league/sync.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

// Carries out one league command, from the words typed to the text and exit code handed back. The
// words are parsed into a Command, run() checks its name, opens the data file and passes control
// to the function for that command. Functions that change the league work on a LeagueState in
// memory and save it as their last step, while sync, leave and abandon run a league round on a
// store over the open file. Trouble that stops a command is thrown as a Refusal from wherever it
// is found and becomes error text and an exit code in run_league.
const char* const k_league_usage =
    "       quorvel league create NAME --address ADDR --tag TAG [--dir DIR]\n"
    "       quorvel league add-board --address ADDR --tag TAG --outbox DIR --inbox DIR [--dir DIR]\n"
    "       quorvel league join CODE --address ADDR --tag TAG --outbox DIR --inbox DIR [--dir DIR]\n"
    "       quorvel league sync [--dir DIR]\n"
    "       quorvel league status [--json] [--dir DIR]\n"
    "       quorvel league abandon GAME [--dir DIR]\n"
    "       quorvel league leave [--dir DIR]\n";

namespace {

using league::Board;
using league::LeagueState;

// What parse() found, not yet judged against the command; expect() does that later.
struct Command {
    std::string name;
    // Keys have no leading dashes: "--tag BETA" is kept as values["tag"] = "BETA". An option given
    // twice keeps its last value.
    std::map<std::string, std::string> values; // --address ADDR ...
    std::vector<std::string> words;             // the rest, in order
    bool json = false;
};

// Thrown with what to print and the exit code, and the usage after it for a
// fault of the command line.
struct Refusal {
    std::string text;
    // The default code also serves refusals that come from the state of the board, such as being
    // in no league; those leave usage false, since a reminder of the syntax would not help.
    int code = k_exit_usage;
    bool usage = false;
};

// Splits the words after "league" into name, options and plain words. The name may still be
// unknown here and the options may not belong to it, but --dir must be read before the data file
// can be found.
Command parse(const std::vector<std::string>& words) {
    Command command;
    if (words.size() < 2 || words[1].empty() || words[1][0] == '-') throw Refusal {"quorvel league: name a command\n", k_exit_usage, true};
    command.name = words[1];
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::string& word = words[i];
        // For a command other than status, --json matches no branch here and is refused by the
        // last one.
        if (word == "--json" && command.name == "status") {
            command.json = true;
        } else if ((word == "--dir" || word == "--address" || word == "--tag" || word == "--outbox" ||
                    word == "--inbox") &&
                   i + 1 < words.size()) {
            // The increment steps over the value, so the loop does not see it again as a plain
            // word. An option that ends the line has no value, fails the bounds test above and is
            // refused below.
            command.values[word.substr(2)] = words[++i];
        } else if (word.empty() || word[0] != '-') {
            // An empty word counts as a plain word; testing for it first keeps word[0] from being
            // read on an empty string.
            command.words.push_back(word);
        } else {
            throw Refusal {format("quorvel league %s: what is \"%s\"?\n", command.name.c_str(), word.c_str()), k_exit_usage,
                           true};
        }
    }
    return command;
}

// Holds the command to exactly these options and this number of plain words, with "dir" allowed
// everywhere. Each command calls it first, because the later values.at() and words[0] rely on it:
// a missing key would throw std::out_of_range, which run_league does not catch.
void expect(const Command& command, std::size_t words, std::initializer_list<const char*> values) {
    for (const auto& [name, value] : command.values)
        if (name != "dir" && std::find_if(values.begin(), values.end(), [&](const char* v) { return name == v; }) ==
                                 values.end())
            throw Refusal {format("quorvel league %s: what is \"--%s\"?\n", command.name.c_str(), name.c_str()),
                           k_exit_usage, true};
    // Only presence is tested; an option given with an empty value passes here.
    for (const char* value : values)
        if (!command.values.count(value))
            throw Refusal {format("quorvel league %s: give --%s\n", command.name.c_str(), value), k_exit_usage, true};
    if (command.words.size() != words)
        throw Refusal {format("quorvel league %s: %s\n", command.name.c_str(),
                              command.words.size() < words ? "something is missing" : "too many words"),
                       k_exit_usage, true};
}

// Takes the convention of the fault functions, where "" means no fault. With a fixed text it
// always throws, so callers may go on after "if (...) check(...)" as if in an else branch.
void check(const std::string& fault) {
    if (!fault.empty()) throw Refusal {"quorvel league: " + fault + "\n", k_exit_usage, true};
}

// Needs expect() to have required both options. The tag goes through tag_of() first, so
// tag_fault() judges the form that will be stored, not the one typed.
Board board_of(const Command& command) {
    const Board board {command.values.at("address"), league::tag_of(command.values.at("tag"))};
    check(league::address_fault(board.address));
    check(league::tag_fault(board.tag));
    return board;
}

// The folders of a new link: absolute, apart, and made when missing, with
// the folders above them.
void check_folders(const LeagueState& state, const std::string& outbox, const std::string& inbox) {
    // All comparisons come before the first folder is made, so a refused pair leaves no new
    // directories behind.
    for (const std::string& folder : {outbox, inbox})
        if (folder.empty() || folder[0] != '/') check("give the folder " + folder + " as an absolute path");
    if (outbox == inbox) check("the outbox and the inbox must be two folders");
    // Links may share an inbox, but an outbox may not be shared with anything. With a link on
    // /l/out and /l/in, a new inbox /l/in passes, while a new outbox /l/in or a new inbox /l/out
    // is refused.
    for (const league::Link& link : state.links)
        if (outbox == link.outbox || outbox == link.inbox || inbox == link.outbox)
            check("the link to " + league::board_text(link.board) + " uses " + (outbox == link.outbox ? outbox : inbox) +
                  " already; every board needs an outbox of its own");
    for (const std::string& folder : {outbox, inbox})
        if (!platform::make_directories(folder))
            throw Refusal {"quorvel league: " + folder + " cannot be made: " + platform::last_error_text() + "\n"};
}

// Callers report success only after this returns; a failed write throws, so no command claims a
// change that was not stored.
void save(const std::string& directory, const LeagueState& state) {
    if (!league::save_state(directory, state))
        throw Refusal {league::state_path(directory) + " cannot be written: " + platform::last_error_text() + "\n",
                       k_exit_damaged};
}

// Tells a board without a league, an ordinary refusal, from a state that is there but cannot be
// loaded, which exits as damaged. Some callers drop the result and use it just as that test.
LeagueState loaded(const std::string& directory) {
    if (!league::has_state(directory))
        throw Refusal {format("%s: this board is in no league\n", league::state_path(directory).c_str())};
    LeagueState state;
    const std::string fault = league::load_state(directory, state);
    if (!fault.empty()) throw Refusal {fault + "\n", k_exit_damaged};
    return state;
}

// Asks for presence without loading, so a state that loaded() would report as damaged still blocks
// create and join from writing over it.
void no_league_yet(const std::string& directory) {
    if (league::has_state(directory))
        throw Refusal {format("%s: this board is in a league already\n", league::state_path(directory).c_str())};
}

std::string create(const std::string& directory, const Command& command) {
    expect(command, 1, {"address", "tag"});
    no_league_yet(directory);
    LeagueState state;
    state.league = command.words[0];
    check(league::league_name_fault(state.league));
    state.self = board_of(command);
    // This mark lets add_board() accept the board and makes leave() refuse while links remain.
    state.hub = true;
    save(directory, state);
    return format("league %s created; this board, %s, is its hub\n", state.league.c_str(),
                  league::board_text(state.self).c_str());
}

// Adds one link on the hub and returns the join code for the new member. The order matters: the
// board is checked, then the folders, and only then is a key made and the state saved.
std::string add_board(const std::string& directory, const Command& command) {
    expect(command, 0, {"address", "tag", "outbox", "inbox"});
    LeagueState state = loaded(directory);
    if (!state.hub) check("only the hub adds boards to the league");
    league::Link link;
    link.board = board_of(command);
    if (state.self.tag == link.board.tag || state.self.address == link.board.address)
        check("that is this board's own tag or address");
    // Either half is enough to clash: a known tag at a new address is refused, and so is a new tag
    // at a known address.
    for (const league::Link& other : state.links)
        if (other.board.tag == link.board.tag || other.board.address == link.board.address)
            check(league::board_text(other.board) + " is in the league already");
    link.outbox = command.values.at("outbox");
    link.inbox = command.values.at("inbox");
    check_folders(state, link.outbox, link.inbox);
    link.key = league::new_key();
    state.links.push_back(link);
    // Saved before the code is returned, so a code is never printed for a link the hub has not
    // stored.
    save(directory, state);
    return league::join_code_text({state.league, state.self, link.board, link.key}) + "\n";
}

// Builds a member's state from the join code and the options. The league name, the hub and the key
// come from the code; the folders are this board's own and come from the command line.
std::string join(const std::string& directory, const Command& command) {
    expect(command, 1, {"address", "tag", "outbox", "inbox"});
    no_league_yet(directory);
    const auto code = league::read_join_code(command.words[0]);
    // check() throws here, which is why code can be dereferenced below without another test.
    if (!code) check("that is no join code; copy it again from the hub's sysop, whole");
    LeagueState state;
    state.league = code->league;
    state.self = board_of(command);
    if (state.self != code->board)
        check("the hub added this board as " + league::board_text(code->board) + ", not as " +
              league::board_text(state.self));
    league::Link link;
    link.board = code->hub;
    // The same key that add_board() stored on the hub, so both ends of the link hold one key.
    link.key = code->key;
    link.outbox = command.values.at("outbox");
    link.inbox = command.values.at("inbox");
    check_folders(state, link.outbox, link.inbox);
    state.links.push_back(link);
    save(directory, state);
    return format("this board, %s, joined the league %s; its hub is %s\n", league::board_text(state.self).c_str(),
                  state.league.c_str(), league::board_text(link.board).c_str());
}

// The store on the locked data file for the length of a round, a hot
// journal rolled back first as a visit's start does.
// The activity log names the command as the one who acts.
struct StoreOnFile {
    StoreOnFile(const std::string& directory, const LockedFile& file) {
        hold_store(store, file, directory, who, "quorvel league");
    }
    // Closes the store on every way out, including a Refusal thrown while the round's result is
    // handled.
    ~StoreOnFile() { store.close(); }
    // A copy would close the same store a second time.
    StoreOnFile(const StoreOnFile&) = delete;
    StoreOnFile& operator=(const StoreOnFile&) = delete;
    DoorInfo who;
    datafile::Store store;
};

// The first five counts are always printed together, the last two only when they are not zero.
std::string report_line(const league::SyncReport& report) {
    // A round that only took in acknowledgements (or wrote its note) has
    // nothing to say: cron mails what a command prints.
    if (report.applied + report.passed_on + report.duplicates + report.held + report.written + report.refused +
            report.newer ==
        0)
        return "";
    // One duplicate among three applied reads "3 applied, 0 passed on, 1 duplicate dropped, 0
    // held, 0 written".
    std::string line = format("league sync: %d applied, %d passed on, %d duplicate%s dropped, %d held, %d written",
                              report.applied, report.passed_on, report.duplicates, report.duplicates == 1 ? "" : "s",
                              report.held, report.written);
    if (report.refused > 0) line += format(", %d refused (see quorvel.er1)", report.refused);
    if (report.newer > 0) line += format(", %d kept for a newer Quorvel", report.newer);
    return line + "\n";
}

std::string sync(const std::string& directory, const LockedFile& file, ToolOutput& output, int& code) {
    (void)loaded(directory);
    // Opened after the state has proved loadable, so a board in no league is refused before its
    // store is touched.
    StoreOnFile held(directory, file);
    const league::RoundResult round = league::league_round(held.store, directory, platform::os().wall_time(),
                                                             league::Quiet::ignored);
    if (!round.fault.empty()) throw Refusal {round.fault + "\n", k_exit_damaged};
    const league::SyncReport& report = round.report;
    // Problems do not undo the round: they go to the error text and change the exit code, and the
    // report is still printed. A fault, by contrast, was thrown above.
    output.err += report.problems;
    if (!report.problems.empty()) code = k_exit_damaged;
    return report_line(report);
}

// A round of the league that also ends games, its packets written; "" or
// what failed.
std::string ending_round(const std::string& directory, const LockedFile& file,
                         const std::function<std::string(league::DataSide&)>& end) {
    StoreOnFile held(directory, file);
    const league::RoundResult round = league::league_round(held.store, directory, platform::os().wall_time(),
                                                             league::Quiet::ignored, end);
    // Returned rather than thrown, so the caller decides what follows. A fault takes the place of
    // the round's problems.
    return round.fault.empty() ? round.report.problems : round.fault + "\n";
}

std::string leave(const std::string& directory, const LockedFile& file, const Command& command, ToolOutput& output) {
    expect(command, 0, {});
    // Read before the round and not refreshed, so the counts of waiting packets below are those
    // from before the round.
    const LeagueState state = loaded(directory);
    if (state.hub && !state.links.empty())
        check("the hub keeps its league while boards are linked to it");
    int ended = 0;
    output.err += ending_round(directory, file, [&](league::DataSide& side) {
        for (league::LeagueGame& game : side.ledger.games) {
            // Games already ended keep their ending and are not counted in the text below.
            if (game.stage == league::GameStage::ended) continue;
            league::end_league_game(side, game, "left", "the board " + side.state.self.tag + " left the league");
            ++ended;
        }
        return std::string();
    });
    // Must follow the round, which still works on the league in this directory to end the games
    // and write their packets.
    if (platform::remove_file(league::state_path(directory)) != 0)
        throw Refusal {league::state_path(directory) + " cannot be removed: " + platform::last_error_text() + "\n",
                       k_exit_damaged};
    league::forget_quiet(directory);
    std::string text = format("this board left the league %s\n", state.league.c_str());
    if (ended > 0)
        text += format("%d league game%s ended drawn; the packets that say so are in the outbox\n", ended,
                       ended == 1 ? "" : "s");
    for (const league::Link& link : state.links)
        if (!link.waiting.empty())
            text += format("%zu packet%s to %s had no answer yet and will not be sent again\n", link.waiting.size(),
                           link.waiting.size() == 1 ? "" : "s", league::board_text(link.board).c_str());
    return text;
}

std::string abandon(const std::string& directory, const LockedFile& file, const Command& command, ToolOutput& output) {
    expect(command, 1, {});
    (void)loaded(directory);
    const std::string id = command.words[0];
    std::string refusal;
    const std::string problems = ending_round(directory, file, [&](league::DataSide& side) {
        // Kept in a variable of its own as well as returned, because ending_round() gives back one
        // string for all kinds of trouble and a refused game must be told apart from them.
        return refusal = league::abandon_league_game(side, id);
    });
    if (!refusal.empty()) throw Refusal {"quorvel league abandon: " + refusal + "\n"}; // no fault of the command line
    output.err += problems;
    return format("the league game %s ended drawn; both players are told\n", id.c_str());
}

int run(const std::string& directory, const Command& command, ToolOutput& output) {
    const bool looks = command.name == "status";
    const bool creates = command.name == "create" || command.name == "join";
    // An unknown name is refused before the data file is opened; past this point exactly one of
    // the branches below applies.
    if (!looks && !creates && command.name != "add-board" && command.name != "sync" && command.name != "leave" &&
        command.name != "abandon")
        throw Refusal {format("quorvel league: what is \"%s\"?\n", command.name.c_str()), k_exit_usage, true};
    // Lives until run() returns, and so outlasts each StoreOnFile built on it.
    LockedFile file;
    const Opened opened = open_locked(directory, !looks, file);
    if (opened == Opened::missing) // the door makes the file at its first visit
        throw Refusal {format("%s: there is no data file here; run the door once first (the data file is made at "
                              "the first visit)\n",
                              file.path.c_str())};
    if (opened != Opened::opened) throw Refusal {opened_text(opened, file.path), opened_exit_code(opened)};
    int code = k_exit_sound;
    // Each function returns its text instead of writing it, so a Refusal thrown on the way leaves
    // output.out as it was.
    if (command.name == "create") output.out += create(directory, command);
    if (command.name == "add-board") output.out += add_board(directory, command);
    if (command.name == "join") output.out += join(directory, command);
    if (command.name == "leave") output.out += leave(directory, file, command, output);
    if (command.name == "abandon") output.out += abandon(directory, file, command, output);
    if (command.name == "sync") {
        // sync and status have their words checked here; the other commands call expect()
        // themselves.
        expect(command, 0, {});
        output.out += sync(directory, file, output, code);
    }
    if (command.name == "status") {
        expect(command, 0, {});
        const LeagueState state = loaded(directory);
        output.out += command.json ? league::status_json(state) : league::status_text(state, platform::os().wall_time());
    }
    return code;
}

} // namespace

// The one place where a Refusal is caught; other exceptions pass through to the caller.
int run_league(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output) {
    try {
        const Command command = parse(words);
        const auto dir = command.values.find("dir");
        return run(tool_directory(dir == command.values.end() ? "" : dir->second, program_path), command, output);
    } catch (const Refusal& refusal) {
        // Appended, since leave() may have reported problems of its round before it threw.
        output.err += refusal.text;
        // The usage text starts with seven spaces. Skipping six leaves room for the six characters
        // of "usage:", so the first line stays aligned with those after it.
        if (refusal.usage)
            output.err += std::string("usage:") + (k_league_usage + 6);
        return refusal.code;
    }
}

} // namespace quorvel::tools
