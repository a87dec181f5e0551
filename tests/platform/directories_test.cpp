// The files of a folder the tools fill: readable by everyone whatever the
// umask, never made or opened through a link, and on the disk once synced,
// whether each is synced as it is handed over or all at the end, with no
// descriptor left open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/folder_sync.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Listing /proc/self/fd opens a descriptor of its own, which is counted as well. It is there in
// each count, so compare two counts rather than rely on one.
std::size_t open_descriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(FolderFiles, ANewFileIsReadableByEveryoneAndNoLinkIsWrittenThrough) {
    TempDir dir;
    const int folder = platform::open_folder(dir.path());
    ASSERT_GE(folder, 0);
    // A umask of 077 would turn a plain creation with 0644 into 0600, so the 0644 expected below
    // shows that the permissions do not depend on it.
    const mode_t was = umask(077);
    const int page = platform::create_readable_file_in(folder, "page.html");
    // The umask belongs to the process, so it is put back before the first check that could leave
    // the test.
    umask(was);
    ASSERT_GE(page, 0);
    EXPECT_TRUE(platform::write_all(page, "<p>page</p>"));
    platform::close_file(page);
    EXPECT_EQ(dir.read("page.html"), "<p>page</p>");
    EXPECT_EQ(fs::status(dir.file("page.html")).permissions(), fs::perms(0644));
    EXPECT_EQ(platform::create_readable_file_in(folder, "page.html"), -1) << "the name is taken";
    const int again = platform::open_made_file_in(folder, "page.html");
    ASSERT_GE(again, 0) << "a file made first is opened again to be written";
    EXPECT_TRUE(platform::write_all(again, "<p>made</p>"));
    platform::close_file(again);
    EXPECT_EQ(dir.read("page.html"), "<p>made</p>");

    // The link points to a file that exists and can be written, so the refusals come from the link
    // itself, and the text read back shows that nothing went through it.
    dir.write("private", "another user's file");
    fs::create_symlink(dir.file("private"), dir.file("link.html"));
    EXPECT_EQ(platform::create_readable_file_in(folder, "link.html"), -1);
    EXPECT_EQ(platform::open_made_file_in(folder, "link.html"), -1);
    EXPECT_EQ(dir.read("private"), "another user's file");
    platform::close_file(folder);

    // The folder is given by path here and the files are opened by name, so the descriptor closed
    // above is not needed. One missing name makes the whole result false, even though page.html is
    // there.
    EXPECT_TRUE(platform::sync_files_and_folder(dir.path(), {"page.html"}));
    EXPECT_FALSE(platform::sync_files_and_folder(dir.path(), {"page.html", "missing.html"}));
}

TEST(FolderFiles, MakeDirectoriesMakesTheMissingFoldersAboveAndStopsAtAFile) {
    TempDir dir;
    dir.write("file", "not a folder");
    // The order matters: the first case makes every folder above, the second finds them there and
    // must accept a trailing slash, and the third names a folder that already exists. A file in
    // the way fails both as a parent and as the last part.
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
        // The same flag serves twice, since success must mean that a folder is there afterwards,
        // and "file" must still be a file.
        EXPECT_EQ(fs::is_directory(c.path), c.made) << c.path;
    }
}

// More files than the syncer holds open at once, so that some are closed
// when handed over and opened again by name for their sync.
TEST(FolderFiles, EveryFileHandedOverIsSyncedAndClosedAtOnceOrAtTheEnd) {
    constexpr int k_files = 80;
    for (const bool at_once : {true, false}) {
        SCOPED_TRACE(at_once ? "synced at once" : "synced at the end");
        TempDir dir;
        const int folder = platform::open_folder(dir.path());
        ASSERT_GE(folder, 0);
        // Counted with the folder already open, so its descriptor is in both counts.
        const std::size_t before = open_descriptors();
        {
            // The inner block ends the syncer's life before the descriptors are counted again.
            platform::FolderSync sync(folder, 4, at_once);
            for (int i = 0; i < k_files; ++i) {
                const std::string name = "game-" + std::to_string(i) + ".html";
                const int file = platform::create_readable_file_in(folder, name);
                ASSERT_GE(file, 0);
                ASSERT_TRUE(platform::write_all(file, name));
                // Handing over passes on ownership: the test does not close the file, and the
                // syncer has to, whether it syncs now or later.
                sync.hand_over(file, name);
            }
            EXPECT_TRUE(sync.finish());
        }
        EXPECT_EQ(open_descriptors(), before) << "every file's descriptor is closed";
        for (int i = 0; i < k_files; ++i) {
            const std::string name = "game-" + std::to_string(i) + ".html";
            EXPECT_EQ(dir.read(name), name);
        }

        platform::close_file(folder);
    }
}

TEST(FolderFiles, AFileGoneBeforeItsSyncFailsTheWholeAndLeavesNoDescriptorOpen) {
    constexpr int k_files = 80;
    TempDir dir;
    const int folder = platform::open_folder(dir.path());
    ASSERT_GE(folder, 0);
    const std::size_t before = open_descriptors();
    {
        // With false the syncs wait for finish(), which leaves time to remove a file after it has
        // been handed over.
        platform::FolderSync sync(folder, 4, false);
        for (int i = 0; i < k_files; ++i) {
            const std::string name = "game-" + std::to_string(i) + ".html";
            const int file = platform::create_readable_file_in(folder, name);
            ASSERT_GE(file, 0);
            sync.hand_over(file, name);
        }
        // A descriptor still open can be synced although its name is gone, so the failure needs a
        // file that is opened again by name. The last one, game-79, comes when the syncer already
        // holds as many as it keeps open.
        fs::remove(dir.file("game-" + std::to_string(k_files - 1) + ".html"));
        EXPECT_FALSE(sync.finish());
    }
    // The failed sync must not end the work early: the descriptors of the other files have to be
    // closed all the same.
    EXPECT_EQ(open_descriptors(), before);
    platform::close_file(folder);
}

} // namespace
} // namespace quorvel
