// Writing the games site. The data file is read once, under a shared lock,
// and never written. The pages go into a new folder beside OUTDIR, which is
// then swapped with the old site in one rename, so a web server serves
// either the old site or the new one, never a mixture. OUTDIR holds a stamp
// of the data file it was made from, which also marks it as a folder this
// command may replace: a folder that holds other files is left alone.
#include "tools/site.h"

#include <functional>
#include <string_view>

#include "core/format.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tools/pdn.h"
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

// Every file of the site, its name and its content.
std::vector<SitePage> site_files(const SiteData& data, const std::string& board_name, const std::string& stamp) {
    const std::int64_t now = platform::os().wall_time();
    std::vector<SitePage> files = {
        {"index.html", index_page(data, now)},
        {"site.css", k_site_css},
        {"board.js", k_board_js},
    };
    for (SitePage& page : game_pages(data, now)) files.push_back(std::move(page));
    const PlayerNames names(data.image);
    for (const SiteGame& game : data.games)
        files.push_back({game_pdn_name(game), pdn_game(data.image, names, game.record_number, board_name)});
    files.push_back({k_stamp_file, stamp}); // last: a folder without it is no finished site
    return files;
}

} // namespace

int write_site(const SiteOptions& options, std::string& out, std::string& err) {
    const std::string folder = without_trailing_slashes(options.output_directory);
    DataImage image;
    {
        // Held only while the file is read: a visit waits for it.
        LockedFile file;
        const Opened opened = open_locked(options.program_directory, false, file);
        if (opened != Opened::opened) {
            err = opened_text(opened, file.path);
            return opened_exit_code(opened);
        }
        image = std::move(file.image);
    }
    const std::string stamp = stamp_of(image.bytes);
    std::string last_stamp;
    if (options.if_changed && platform::read_file(folder + "/" + k_stamp_file, last_stamp, 4096) &&
        last_stamp == stamp) {
        out = format("%s: the data file has not changed since the site was written\n", folder.c_str());
        return 0;
    }
    if (!may_replace(folder, err)) return k_exit_usage;

    const SiteData data = read_site_data(std::move(image));
    const std::string building = platform::make_temporary_directory(folder);
    if (building.empty()) {
        err = format("%s: no new folder can be made beside it; nothing was written\n", folder.c_str());
        return k_exit_usage;
    }
    for (const SitePage& file : site_files(data, options.board_name, stamp)) {
        if (!platform::write_new_file(building + "/" + file.name, file.content)) {
            platform::remove_tree(building);
            err = format("%s: %s cannot be written; the site was left as it was\n", building.c_str(),
                         file.name.c_str());
            return k_exit_usage;
        }
    }
    if (!platform::sync_file_system(building) || !platform::move_directory_into_place(building, folder)) {
        platform::remove_tree(building);
        err = format("%s: the new site cannot be moved into place; the site was left as it was\n", folder.c_str());
        return k_exit_usage;
    }
    platform::remove_tree(building); // the old site, swapped out
    out = format("%s: the site of %zu game%s\n", folder.c_str(), data.games.size(), data.games.size() == 1 ? "" : "s");
    for (const std::string& fault : data.faults) err += folder + ": not shown: " + fault + "\n";
    return data.faults.empty() ? k_exit_sound : k_exit_damaged;
}

} // namespace quorvel::tools
