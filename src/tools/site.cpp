// Writing the games site. The data file is read once, under a shared lock,
// and never written. The pages go into a new folder beside OUTDIR, which is
// then swapped with the old site in one rename, so a web server serves
// either the old site or the new one, never a mixture. OUTDIR holds a stamp
// of the data file it was made from, which also marks it as a folder this
// command may replace: a folder that holds other files is left alone. The
// pages are made and written on a few threads at once, index.html among
// them, and each file is synced as it is finished (a site of many files:
// once all are written); all are on the disk before the swap.
#include "tools/site.h"

#include <algorithm>
#include <functional>
#include <latch>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "core/format.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/folder_sync.h"
#include "platform/platform.h"
#include "platform/private_copy.h"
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
std::string stamp_of(std::string_view bytes) {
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
// page at a time, and handed to the syncer.
struct NewFolder {
    int fd;                    // the folder, open
    platform::FolderSync sync; // its files, synced as they are finished or at the end
    std::unordered_set<std::string> made; // the names made before their files are written
    std::mutex mutex;
    std::string failed; // the first file met that could not be written

    NewFolder(int descriptor, std::size_t syncers, bool at_once) : fd(descriptor), sync(descriptor, syncers, at_once) {}

    bool failure(const std::string& name) {
        const std::lock_guard<std::mutex> hold(mutex);
        if (failed.empty()) failed = name;
        return false;
    }
    bool make_all(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const int file = platform::create_readable_file_in(fd, name);
            if (file < 0 || platform::close_file(file) != 0) return failure(name);
            made.insert(name);
        }
        return true;
    }
    int open(const std::string& name) const {
        return made.count(name) ? platform::open_made_file_in(fd, name) : platform::create_readable_file_in(fd, name);
    }
    bool write(const std::string& name, const std::string& content) {
        const int file = open(name);
        if (file < 0 || !platform::write_all(file, content)) {
            if (file >= 0) platform::close_file(file);
            return failure(name);
        }
        // The disk starts on it at once: its sync, at once or at the end,
        // then finds it written or on the way.
        platform::start_writing_out(file, 0, 0);
        sync.hand_over(file, name);
        return true;
    }
    // A file put piece by piece: what `make` puts goes to the file whenever
    // enough has gathered, and on to the disk a megabyte at a time, so that
    // its sync at the end has little left to wait for.
    bool stream(const std::string& name, const std::function<void(ToolOutput&)>& make) {
        const int file = open(name);
        if (file < 0) return failure(name);
        constexpr std::int64_t k_write_out = 1 << 20;
        bool written = true;
        std::int64_t length = 0;
        std::int64_t started = 0; // how much of it the disk has been set to
        ToolOutput page;
        page.sink = [&](const std::string& text) {
            written = written && platform::write_all(file, text);
            length += static_cast<std::int64_t>(text.size());
            if (length - started < k_write_out) return;
            platform::start_writing_out(file, started, length - started);
            started = length;
        };
        make(page);
        page.flush();
        platform::start_writing_out(file, started, 0);
        sync.hand_over(file, name);
        return written || failure(name);
    }
};

// The games' pages are made on this many threads at most.
constexpr std::size_t k_page_makers = 8;
// What a site of few files is, and the threads that sync each kind: those
// of a few files mostly wait for the disk's flushes one by one, which a few
// threads keep busy; many files synced at once share their flushes.
constexpr std::size_t k_few_files = 256;
constexpr std::size_t k_syncers_at_once = 4;
constexpr std::size_t k_syncers_at_end = 64;

// The names of the site's files.
std::vector<std::string> file_names(const SiteData& data) {
    std::vector<std::string> names;
    for (const SiteGame& game : data.games) {
        names.push_back(game_page_name(game));
        names.push_back(game_pdn_name(game));
    }
    for (const char* name : {"index.html", "site.css", "board.js", k_stamp_file}) names.emplace_back(name);
    return names;
}

// Counts a job as finished however it ends, so that no job waiting for it
// waits for ever.
struct Counted {
    std::latch& latch;
    ~Counted() { latch.count_down(); }
};

// Every file of the site. The faults met go to `faults`, the lists' first,
// then the games' in their order. The jobs are handed out in this order:
// the dates of the standings, the ranking, the making of the files that are
// made first, each game's faults, index.html, the fixed files, then each
// game's page and PDN. index.html, whose notice of faults comes first,
// waits for the jobs before it but the making (it makes its own file), so
// that it is written while the games' pages are made; the others wait only
// for their files to be made.
bool write_files(NewFolder& folder, const SiteData& data, const std::string& board_name,
                 const std::function<std::string()>& stamp, const std::vector<std::string>& made_first,
                 std::vector<std::string>& faults) {
    const std::int64_t now = platform::os().wall_time();
    const SiteNames names(data);
    const PlayerNames pdn_names(data.image);
    const std::size_t games = data.games.size();
    std::vector<std::vector<std::string>> game_faults(games);
    Standings standings;
    constexpr std::size_t k_first_faults = 3; // after the dates, the ranking and the making
    const std::size_t index_job = k_first_faults + games;
    std::latch files_made(1);
    std::latch index_ready(static_cast<std::ptrdiff_t>(index_job - 1)); // all before it but the making
    const auto make_part = [&](std::size_t job) {
        if (job == index_job) {
            index_ready.wait();
            faults = data.faults;
            for (std::size_t i = 0; i < games; ++i)
                for (const std::string& fault : game_faults[i])
                    faults.push_back(format("Game %d: ", data.games[i].number) + fault);
            if (!data.list_fault.empty()) faults.push_back(data.list_fault);
            return folder.stream("index.html",
                                 [&](ToolOutput& page) { index_page(data, standings, names, faults, now, page); });
        }
        if (job > index_job) {
            files_made.wait();
            if (job == index_job + 1)
                return folder.write("site.css", k_site_css) && folder.write("board.js", k_board_js) &&
                       folder.write(k_stamp_file, stamp());
            const SiteGame game = with_moves(data.image, data.games[job - index_job - 2]);
            return folder.write(game_page_name(game), game_page(game, names, now)) &&
                   folder.write(game_pdn_name(game), pdn_game(data.image, pdn_names, game.record_number, board_name));
        }
        if (job == 2) {
            const Counted made {files_made};
            return folder.make_all(made_first);
        }
        const Counted counted {index_ready};
        if (job == 0) date_last_visits(data, standings);
        if (job == 1) rank_players(data, standings);
        if (job >= k_first_faults)
            game_faults[job - k_first_faults] = with_moves(data.image, data.games[job - k_first_faults]).faults;
        return true;
    };
    const std::size_t makers = std::min(k_page_makers, platform::processor_count());
    return platform::run_on_threads(index_job + 2 + games, makers, make_part);
}

} // namespace

int write_site(const SiteOptions& options, std::string& out, std::string& err) {
    const std::string folder = without_trailing_slashes(options.output_directory);
    DataImage image;
    platform::PrivateCopy copy; // what `image` views, when it was mapped
    RolledBackFiles rolled_back;
    {
        // Held only while the file is copied: a visit waits for it.
        LockedFile file;
        const Opened opened = open_mapped(options.program_directory, false, file);
        if (opened != Opened::opened) {
            err = opened_text(opened, file.path);
            return opened_exit_code(opened);
        }
        if (copy.make(file.image.mapped))
            image.mapped = copy.view();
        else if (file.image.mapped.data())
            image.bytes = std::string(file.image.mapped);
        else
            image.bytes = std::move(file.image.bytes); // a hot journal's rollback, already a copy
        rolled_back = std::move(file.rolled_back_files);
    }
    // Without --if-changed the stamp is made beside the pages.
    std::string stamp;
    std::string last_stamp;
    if (options.if_changed) {
        stamp = stamp_of(image.view());
        if (platform::read_file(folder + "/" + k_stamp_file, last_stamp, 4096) && last_stamp == stamp) {
            out = format("%s: the data file has not changed since the site was written\n", folder.c_str());
            return 0;
        }
    }
    if (!may_replace(folder, err)) return k_exit_usage;

    SiteData data = read_site_data(std::move(image));
    read_league_standings(options.program_directory, rolled_back, data);
    const std::string building = platform::make_temporary_directory(folder);
    if (building.empty()) {
        err = format("%s: no new folder can be made beside it; nothing was written\n", folder.c_str());
        return k_exit_usage;
    }
    // A site of a few files has them all made first and syncs each as it
    // is finished; one of many makes each as it is written and syncs them
    // all at the end, from many threads, so that their syncs share the
    // disk's flushes.
    const std::vector<std::string> names = file_names(data);
    const bool few = names.size() <= k_few_files;
    std::vector<std::string> made_first;
    if (few)
        for (const std::string& name : names)
            if (name != "index.html") made_first.push_back(name); // its job makes it, not waiting for these
    const auto made_stamp = [&] { return stamp.empty() ? stamp_of(data.image.view()) : stamp; };
    const int descriptor = platform::open_folder(building);
    std::vector<std::string> faults;
    std::string failed;
    bool synced = false;
    {
        NewFolder written(descriptor, few ? k_syncers_at_once : k_syncers_at_end, few);
        if (descriptor < 0 || !write_files(written, data, options.board_name, made_stamp, made_first, faults))
            failed = descriptor < 0 || written.failed.empty() ? "the folder" : written.failed;
        synced = written.sync.finish();
    }
    if (descriptor >= 0) platform::close_file(descriptor);
    if (!failed.empty()) {
        platform::remove_tree(building);
        err = format("%s: %s cannot be written; the site was left as it was\n", building.c_str(), failed.c_str());
        return k_exit_usage;
    }
    // The files and the new folder are on the disk before the swap, and
    // the swap is once the parent folder is.
    if (!synced || !platform::move_directory_into_place(building, folder)) {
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
