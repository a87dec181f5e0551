// Writing the games site. The data file is read once, under a shared lock,
// and never written. The pages go into a new folder beside OUTDIR, which is
// then swapped with the old site in one rename, so a web server serves
// either the old site or the new one, never a mixture. OUTDIR holds a stamp
// of the data file it was made from, which also marks it as a folder this
// command may replace: a folder that holds other files is left alone. The
// games' pages are made and written on a few threads at once; the disk
// starts on each file as it is closed, and all are synced before the swap.
#include "tools/site.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string_view>

#include "core/format.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "tools/pdn.h"
#include "tools/player_names.h"
#include "tools/site_assets.h"
#include "tools/site_data.h"
#include "tools/site_pages.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

namespace {

constexpr const char* k_stamp_file = ".quorvel-site";

// What identifies the data file's content; the format number changes
// whenever the pages do, so that a new program rewrites an old site.
std::string stamp_of(const std::string& bytes) {
    constexpr int k_site_format = 1;
    return format("quorvel site %d\nbytes %zu\nhash %zx\n", k_site_format, bytes.size(),
                  std::hash<std::string_view> {}(bytes));
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder that holds `path`, "" for the current one.
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder this command may replace: none yet, an empty one, or one it made.
bool may_replace(const std::string& folder, std::string& err) {
    if (!platform::is_directory(folder)) {
        if (platform::is_regular_file(folder)) {
            err = format("%s: a file, not a folder; nothing was written\n", folder.c_str());
            return false;
        }
        return true;
    }
    const std::vector<std::string> entries = platform::directory_entries(folder);
    if (entries.empty() || platform::is_regular_file(folder + "/" + k_stamp_file)) return true;
    err = format("%s: holds files that quorvel site did not write; name a new or an empty folder. "
                 "Nothing was written\n",
                 folder.c_str());
    return false;
}

// The folder being filled, from several threads at once: each file is
// written as soon as it is made, so that a thread holds no more than one
// page at a time.
struct NewFolder {
    std::string path;
    std::mutex mutex;
    std::string failed; // the first file met that could not be written

    bool failure(const std::string& name) {
        const std::lock_guard<std::mutex> hold(mutex);
        if (failed.empty()) failed = name;
        return false;
    }
    bool write(const std::string& name, const std::string& content) {
        return platform::write_new_file(path + "/" + name, content) || failure(name);
    }
    // A file put piece by piece: what `make` puts goes to the file whenever
    // enough has gathered.
    bool stream(const std::string& name, const std::function<void(ToolOutput&)>& make) {
        const int fd = platform::create_readable_file(path + "/" + name);
        if (fd < 0) return failure(name);
        bool written = true;
        ToolOutput file;
        file.sink = [&](const std::string& text) { written = written && platform::write_all(fd, text); };
        make(file);
        file.flush();
        return (platform::close_written_file(fd) && written) || failure(name);
    }
};

// The games' pages are made on this many threads at most.
constexpr std::size_t k_page_makers = 8;

// The names of the site's files, in the order they are written.
std::vector<std::string> file_names(const SiteData& data) {
    std::vector<std::string> names;
    for (const SiteGame& game : data.games) {
        names.push_back(game_page_name(game));
        names.push_back(game_pdn_name(game));
    }
    for (const char* name : {"index.html", "site.css", "board.js", k_stamp_file}) names.emplace_back(name);
    return names;
}

// Every file of the site, the stamp last: a folder without it is no
// finished site. The faults met go to `faults`, the lists' first, then the
// games' in their order.
bool write_files(NewFolder& folder, const SiteData& data, const std::string& board_name, const std::string& stamp,
                 std::vector<std::string>& faults) {
    const std::int64_t now = platform::os().wall_time();
    const SiteNames names(data);
    const PlayerNames pdn_names(data.image);
    std::vector<std::vector<std::string>> game_faults(data.games.size());
    Standings standings;
    // The first two jobs make the index's standings, beside the games' pages.
    const auto make_part = [&](std::size_t job) {
        if (job == 0) rank_players(data, standings);
        if (job == 1) date_last_visits(data, standings);
        if (job < 2) return true;
        const std::size_t i = job - 2;
        const SiteGame game = with_moves(data.image, data.games[i]);
        game_faults[i] = game.faults;
        return folder.write(game_page_name(game), game_page(game, names, now)) &&
               folder.write(game_pdn_name(game), pdn_game(data.image, pdn_names, game.record_number, board_name));
    };
    const std::size_t makers = std::min(k_page_makers, platform::processor_count());
    if (!platform::run_on_threads(data.games.size() + 2, makers, make_part)) return false;
    faults = data.faults;
    for (std::size_t i = 0; i < data.games.size(); ++i)
        for (const std::string& fault : game_faults[i])
            faults.push_back(format("Game %d: ", data.games[i].number) + fault);
    if (!data.list_fault.empty()) faults.push_back(data.list_fault);
    const auto index = [&](ToolOutput& page) { index_page(data, standings, names, faults, now, page); };
    return folder.stream("index.html", index) &&
           folder.write("site.css", k_site_css) && folder.write("board.js", k_board_js) &&
           folder.write(k_stamp_file, stamp);
}

} // namespace

int write_site(const SiteOptions& options, std::string& out, std::string& err) {
    const std::string folder = without_trailing_slashes(options.output_directory);
    DataImage image;
    RolledBackFiles rolled_back;
    {
        // Held only while the file is read: a visit waits for it.
        LockedFile file;
        const Opened opened = open_locked(options.program_directory, false, file);
        if (opened != Opened::opened) {
            err = opened_text(opened, file.path);
            return opened_exit_code(opened);
        }
        image = std::move(file.image);
        rolled_back = std::move(file.rolled_back_files);
    }
    const std::string stamp = stamp_of(image.bytes);
    std::string last_stamp;
    if (options.if_changed && platform::read_file(folder + "/" + k_stamp_file, last_stamp, 4096) &&
        last_stamp == stamp) {
        out = format("%s: the data file has not changed since the site was written\n", folder.c_str());
        return 0;
    }
    if (!may_replace(folder, err)) return k_exit_usage;

    SiteData data = read_site_data(std::move(image));
    read_league_standings(options.program_directory, rolled_back, data);
    const std::string building = platform::make_temporary_directory(folder);
    if (building.empty()) {
        err = format("%s: no new folder can be made beside it; nothing was written\n", folder.c_str());
        return k_exit_usage;
    }
    NewFolder written;
    written.path = building;
    std::vector<std::string> faults;
    if (!write_files(written, data, options.board_name, stamp, faults)) {
        platform::remove_tree(building);
        err = format("%s: %s cannot be written; the site was left as it was\n", building.c_str(),
                     written.failed.c_str());
        return k_exit_usage;
    }
    // The files and the new folder are on the disk before the swap, and
    // the swap is once the parent folder is.
    if (!platform::sync_files_and_folder(building, file_names(data)) ||
        !platform::move_directory_into_place(building, folder)) {
        platform::remove_tree(building);
        err = format("%s: the new site cannot be moved into place; the site was left as it was\n", folder.c_str());
        return k_exit_usage;
    }
    if (platform::sync_directory(parent_of(folder)) != 0)
        err += format("%s: the new site is in place, but the folder that holds it cannot be synced: after a crash "
                      "the old one may be back\n",
                      folder.c_str());
    platform::remove_tree(building); // the old site, swapped out
    out = format("%s: the site of %zu game%s\n", folder.c_str(), data.games.size(), data.games.size() == 1 ? "" : "s");
    for (const std::string& fault : faults) err += folder + ": not shown: " + fault + "\n";
    return faults.empty() ? k_exit_sound : k_exit_damaged;
}

} // namespace quorvel::tools
