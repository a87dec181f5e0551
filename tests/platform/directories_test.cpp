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

} // namespace
} // namespace quorvel
