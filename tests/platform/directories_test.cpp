// The files of a folder the tools fill: readable by everyone whatever the
// umask, never made through a link, and on the disk once synced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/directories.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(FolderFiles, ANewFileIsReadableByEveryoneAndNoLinkIsWrittenThrough) {
    TempDir dir;
    const mode_t was = umask(077);
    const bool written = platform::write_new_file(dir.file("page.html"), "<p>page</p>");
    umask(was);
    ASSERT_TRUE(written);
    EXPECT_EQ(dir.read("page.html"), "<p>page</p>");
    EXPECT_EQ(fs::status(dir.file("page.html")).permissions(), fs::perms(0644));
    EXPECT_FALSE(platform::write_new_file(dir.file("page.html"), "again")) << "the name is taken";

    dir.write("private", "another user's file");
    fs::create_symlink(dir.file("private"), dir.file("link.html"));
    EXPECT_FALSE(platform::write_new_file(dir.file("link.html"), "through the link"));
    EXPECT_EQ(platform::create_readable_file(dir.file("link.html")), -1);
    EXPECT_EQ(dir.read("private"), "another user's file");

    EXPECT_TRUE(platform::sync_files_and_folder(dir.path(), {"page.html"}));
    EXPECT_FALSE(platform::sync_files_and_folder(dir.path(), {"page.html", "missing.html"}));
}

TEST(FolderFiles, MakeDirectoriesMakesTheMissingFoldersAboveAndStopsAtAFile) {
    TempDir dir;
    dir.write("file", "not a folder");
    const struct {
        std::string path;
        bool made;
    } cases[] = {
        {dir.file("spool/ftn/league/to-ALPHA"), true},
        {dir.file("spool/ftn/league/from-ALPHA/"), true},
        {dir.file("spool"), true},
        {dir.file("file/to-ALPHA"), false},
        {dir.file("file"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::make_directories(c.path), c.made) << c.path;
        EXPECT_EQ(fs::is_directory(c.path), c.made) << c.path;
    }
}

} // namespace
} // namespace quorvel
