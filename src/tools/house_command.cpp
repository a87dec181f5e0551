// The house command: "house" alone looks at the file as the other looking
// commands do; add, set and remove hold it as repair does and change it
// through the record store, one action each, as a visit would.
#include "tools/house_command.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/format.h"
#include "core/door_info.h"
#include "datafile/store.h"
#include "house/house_admin.h"
#include "house/house_player.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

const char* const k_house_usage =
    "       quorvel house [--dir DIR]\n"
    "       quorvel house add [--name NAME] [--level N] [--dir DIR]\n"
    "       quorvel house set [--name NAME] [--level N] [--dir DIR]\n"
    "       quorvel house remove [--dir DIR]\n";

namespace {

// An absent name or level stays distinct from a given one, so that "set" can pass on which of the
// two to change and "add" can put its defaults in.
struct Request {
    std::string action; // "" to show
    std::string dir;
    std::optional<std::string> name;
    std::optional<int> level;
};

// Thrown with what to print and the exit code.
struct Refusal {
    // The text's opening words matter: run_house adds the usage only to a usage refusal that
    // begins with "quorvel house".
    std::string text;
    int code = k_exit_usage;
};

// Takes one or two digits and leaves the range alone: "0" and "99" pass here, "100" and "-1" do
// not. A number out of range is answered through AdminOutcome::bad_level.
std::optional<int> level_value(const std::string& text) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::atoi(text.c_str());
}

Request parse(const std::vector<std::string>& words) {
    Request request;
    std::size_t i = 1;
    // The action can only be the first word after the command. With an option there instead, the
    // action stays empty and the house is shown.
    if (i < words.size() && !words[i].empty() && words[i][0] != '-') request.action = words[i++];
    if (!request.action.empty() && request.action != "add" && request.action != "set" && request.action != "remove")
        throw Refusal {format("quorvel house: what is \"%s\"?\n", request.action.c_str())};
    // Showing and removing take neither a name nor a level, so those options fall through to the
    // refusal of unknown words.
    const bool named = request.action == "add" || request.action == "set";
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool has_value = i + 1 < words.size();
        if (word == "--dir" && has_value) {
            request.dir = words[++i];
        } else if (word == "--name" && has_value && named) {
            request.name = words[++i];
        } else if (word == "--level" && has_value && named) {
            request.level = level_value(words[++i]);
            // The index has already moved on to the value, so words[i] in the message is what was
            // typed after --level.
            if (!request.level)
                throw Refusal {format("quorvel house: --level wants 1 to 10, not \"%s\"\n", words[i].c_str())};
        } else {
            throw Refusal {format("quorvel house: what is \"%s\"?\n", word.c_str())};
        }
    }
    if (request.action == "set" && !request.name && !request.level)
        throw Refusal {"quorvel house set: give --name NAME or --level N\n"};
    return request;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string name_of(const PlayerRecord& player) { return field_text(player.name, sizeof player.name); }

// The house's record in the image; false when there is none.
bool house_in(const DataImage& image, PlayerRecord& house) {
    // Record 0 is passed over. Each player record is read into the caller's variable before it is
    // tested, so after false it may hold some other player; look at it only after true.
    for (int n = 1; n < image.count(); ++n) {
        if (image.type_of(n) != type_player) continue;
        house = image.record<PlayerRecord>(n);
        if (house::is_house(house)) return true;
    }
    return false;
}

// Carries the usage exit code by default, yet prints no usage, because its text does not begin
// with "quorvel house".
const Refusal k_no_house = {"no house player on this board; \"quorvel house add\" adds one\n"};

int show(const std::string& directory, ToolOutput& output) {
    LockedFile file;
    const Opened opened = open_locked(directory, false, file);
    // The exit code comes from how the opening failed, so a file that cannot be opened is told
    // apart from wrong words.
    if (opened != Opened::opened) throw Refusal {opened_text(opened, file.path), opened_exit_code(opened)};
    PlayerRecord house;
    if (!house_in(file.image, house)) throw k_no_house;
    int games = 0, challenges = 0;
    // A slot is 0 when free; otherwise the k_challenge_mark bit tells a challenge from a game.
    for (const std::uint16_t slot : house.slots) {
        if (slot == 0) continue;
        if (slot & k_challenge_mark) ++challenges;
        else ++games;
    }
    output.out += format("house player %s, user number %d, level %d\n", quoted(name_of(house)).c_str(),
                         house.user_number, house::level_of(house));
    output.out += format("won %d, lost %d, drawn %d; playing %d game%s, %d challenge%s open\n", house.games_won,
                         house.games_lost, house.games_drawn, games, games == 1 ? "" : "s", challenges,
                         challenges == 1 ? "" : "s");
    return k_exit_sound;
}

// The record store on the file the command holds, as a visit's start
// leaves it: an interrupted action rolled back, an older file upgraded. The
// activity log names the command as the one who acts.
class HeldStore {
public:
    // If opening fails, the exception leaves the constructor, so the destructor does not run and
    // the store, not yet set up, is not closed.
    explicit HeldStore(const std::string& directory) {
        const Opened opened = open_locked(directory, true, file_);
        if (opened != Opened::opened) throw Refusal {opened_text(opened, file_.path), opened_exit_code(opened)};
        hold_store(store, file_, directory, who_, "quorvel house");
    }
    // Members are destroyed in reverse order, file_ and who_ before store. Closing here ends the
    // store's work while the file and the caller's details handed to hold_store still exist.
    ~HeldStore() { store.close(); }
    // A copy would close the same store a second time.
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    datafile::Store store;

private:
    LockedFile file_;
    DoorInfo who_;
};

// Reads the record back from the store, so that messages give the name and level as they are kept,
// not as they were typed. It is called only once an outcome has said that the house player is
// there.
std::string current_house(datafile::Store& store) {
    PlayerRecord house;
    house::find_house(store, house);
    return format("%s, level %d", quoted(name_of(house)).c_str(), house::level_of(house));
}

// Returns only for done; every other outcome leaves by a Refusal, so the caller may report success
// on its next line. The name serves the messages alone.
void refuse_outcome(datafile::Store& store, house::AdminOutcome outcome, const std::string& name) {
    switch (outcome) {
    case house::AdminOutcome::done: return;
    case house::AdminOutcome::no_house: throw k_no_house;
    case house::AdminOutcome::already_there:
        throw Refusal {format("quorvel house add: the board has its house player already, %s; \"quorvel house set\" "
                              "changes it\n",
                              current_house(store).c_str())};
    case house::AdminOutcome::bad_name:
        throw Refusal {format("quorvel house: the name %s is no name: 1 to 30 letters, digits or signs, no blank at "
                              "either end\n",
                              quoted(name).c_str())};
    case house::AdminOutcome::name_taken:
        throw Refusal {format("quorvel house: a caller goes by the name %s already\n", quoted(name).c_str())};
    case house::AdminOutcome::bad_level: throw Refusal {"quorvel house: --level wants 1 to 10\n"};
    }
}

// The store is held until this function ends, by return or by Refusal, and HeldStore closes it
// either way.
int change(const std::string& directory, const Request& request, ToolOutput& output) {
    HeldStore held(directory);
    datafile::Store& store = held.store;
    if (request.action == "add") {
        // An "add" without options uses the default name and the highest level.
        const std::string name = request.name.value_or(house::k_default_name);
        refuse_outcome(store, house::add_house(store, name, request.level.value_or(house::k_highest_level)), name);
        output.out += format("added the house player %s (user number %d)\n", current_house(store).c_str(),
                             house::k_house_user_number);
    } else if (request.action == "set") {
        // The optionals go through unfilled: with "--level 4" alone, set_house receives no name.
        refuse_outcome(store, house::set_house(store, request.name, request.level), request.name.value_or(""));
        output.out += format("the house player is now %s\n", current_house(store).c_str());
    } else {
        PlayerRecord house;
        // Read before the removal, because the closing message still needs the name once the
        // record is gone from the board. It also turns a board without a house player away before
        // anything is changed.
        if (!house::find_house(store, house)) throw k_no_house;
        const house::Removal removal = house::remove_house(store);
        output.out += format("removed the house player %s: %d game%s ended as its resignation%s, %d challenge%s "
                             "withdrawn\n",
                             quoted(name_of(house)).c_str(), removal.games_resigned,
                             removal.games_resigned == 1 ? "" : "s", removal.games_resigned == 1 ? "" : "s",
                             removal.challenges_withdrawn, removal.challenges_withdrawn == 1 ? "" : "s");
    }
    return k_exit_sound;
}

} // namespace

int run_house(const std::vector<std::string>& words, const std::string& program_path, ToolOutput& output) {
    // Words are parsed before any file is opened, so a mistyped command never touches the data.
    // Refusals from parsing, opening and changing all end in the one handler below; other
    // exceptions pass through.
    try {
        const Request request = parse(words);
        const std::string directory = tool_directory(request.dir, program_path);
        return request.action.empty() ? show(directory, output) : change(directory, request, output);
    } catch (const Refusal& refusal) {
        output.err += refusal.text;
        // Finding the prefix at position 0 tests how the text begins. An unknown option gets the
        // usage lines after its message, while k_no_house, with the same exit code, prints its
        // single line.
        if (refusal.code == k_exit_usage && refusal.text.rfind("quorvel house", 0) == 0) output.err += k_house_usage;
        return refusal.code;
    }
}

} // namespace quorvel::tools
