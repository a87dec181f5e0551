// The opens of the data directory's files: a symbolic link or a FIFO under
// one of their names is refused at once and nothing reaches what it names;
// the temporary files a run leaves unfinished go when it ends early; a file
// saved whole, with another's permissions, in place of one or beside it;
// and a path's folder (with its '/', or "" for the current one) and last
// part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "support/visit_run.h"

namespace quorvel {
namespace {

using testing::TempDir;

// A plain open of a FIFO for writing waits until a reader comes, so a missing check would show up
// here as a test that hangs. The link's target is an ordinary readable file, so the refusal cannot
// come from the target.
TEST(DataDirectoryFiles, ALinkOrAFifoUnderTheNameIsRefusedAndNamedAsSuch) {
    TempDir dir;
    dir.write("private", "another user's file");
    std::filesystem::create_symlink(dir.file("private"), dir.file("link"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);
    for (const char* name : {"link", "fifo"}) {
        const std::string path = dir.file(name);
        bool created = true;
        EXPECT_FALSE(platform::append_file(path, "appended")) << name << ": no reader is waited for";
        // The reason is asked for straight after the failed append, before the other calls can put
        // their own in its place.
        EXPECT_EQ(platform::last_error_text(), "it is a symbolic link or no regular file, which is not followed")
            << name;
        EXPECT_EQ(platform::open_or_create(path, created), -1) << name;
        EXPECT_EQ(platform::open_read_write(path), -1) << name;
        EXPECT_EQ(platform::open_read_only(path), -1) << name;
        EXPECT_EQ(platform::create_new_file(path), -1) << name;
        std::string content;
        EXPECT_FALSE(platform::read_plain_file(path, content, 100)) << name;
        EXPECT_EQ(platform::entry_kind(path), platform::Entry::other) << name;
    }
    // Appending and opening for writing were both tried through the link, and the target must hold
    // its old text.
    EXPECT_EQ(dir.read("private"), "another user's file");
    std::string content;
    // read_file follows a link where read_plain_file above refused the same one, so the choice
    // between the two decides whether a link is accepted.
    EXPECT_TRUE(platform::read_file(dir.file("link"), content, 100)) << "the sysop's own files may be links";
    EXPECT_EQ(content, "another user's file");
}

TEST(DataDirectoryFiles, TemporaryFilesNotYetPlacedAreRemovedAtAnEarlyEnd) {
    TempDir dir;
    std::string placed, unfinished;
    // The name chosen comes back in the second argument, and it is what place_file needs later.
    const int first = platform::create_temporary_file(dir.path() + "/", placed);
    ASSERT_GE(first, 0);
    platform::close_file(first);
    // Placing the file under its final name also takes it off the list of unfinished ones.
    ASSERT_EQ(platform::place_file(placed, dir.file("done")), platform::Placed::placed);
    const int second = platform::create_temporary_file(dir.path() + "/", unfinished);
    ASSERT_GE(second, 0);
    platform::close_file(second);
    // Both descriptors are closed by now, so closing a file does not count as finishing it: the
    // second is removed because it was not placed.
    platform::remove_unfinished_temporary_files();
    EXPECT_FALSE(std::filesystem::exists(unfinished));
    EXPECT_TRUE(dir.exists("done"));
}

// The order in which a directory is listed is not fixed, so the names are sorted. Capitals sort
// before small letters, which puts QUORVEL.DAT first.
std::vector<std::string> names_in(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataDirectoryFiles, ASavedFileIsWholeUnderItsNameAndTakesTheAccessItIsGiven) {
    TempDir dir;
    dir.write("QUORVEL.DAT", "the data file");
    // The mode is set by chmod so that it does not depend on the umask, and 0640 differs from the
    // usual 0644, so a copy with default permissions would be noticed.
    ASSERT_EQ(chmod(dir.file("QUORVEL.DAT").c_str(), 0640), 0);
    const int original = platform::open_read_only(dir.file("QUORVEL.DAT"));
    ASSERT_GE(original, 0);
    dir.write("copy", "last week's copy");

    // The pieces are written one after the other, "the data" and " file", and replace the old
    // copy. The open descriptor supplies the permissions the new file takes.
    EXPECT_EQ(platform::save_file(dir.file("copy"), {"the data", " file"}, original), platform::Placed::placed);
    EXPECT_EQ(dir.read("copy"), "the data file");
    struct stat info {};
    ASSERT_EQ(stat(dir.file("copy").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // With only_new a name in use is left alone and reported as already_there, which is a
    // different answer from failed. The -1 means there is no file to take permissions from.
    EXPECT_EQ(platform::save_file(dir.file("copy"), {"newer"}, -1, platform::Naming::only_new),
              platform::Placed::already_there);
    EXPECT_EQ(dir.read("copy"), "the data file");
    EXPECT_EQ(platform::save_file(dir.file("other"), {"newer"}, -1, platform::Naming::only_new),
              platform::Placed::placed);
    EXPECT_EQ(dir.read("other"), "newer");

    EXPECT_EQ(platform::save_file(dir.file("absent/copy"), {"lost"}), platform::Placed::failed);
    EXPECT_EQ(platform::last_error_text(), "No such file or directory");
    // One list covers all the outcomes above: saves that were placed, one refused because the name
    // was taken, and one that failed. None may leave its temporary file behind.
    EXPECT_EQ(names_in(dir), (std::vector<std::string> {"QUORVEL.DAT", "copy", "other"})) << "no temporary name is left";
    platform::close_file(original);
}

TEST(Paths, AFolderKeepsItsSlashAndABareNameIsInTheCurrentOne) {
    // In each row folder and name joined together give the path again, which is why the folder
    // keeps its slash. A path that ends in a slash has an empty name.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"QUORVEL.DAT", "", "QUORVEL.DAT"},
        {"/var/games/quorvel/QUORVEL.DAT", "/var/games/quorvel/", "QUORVEL.DAT"},
        {"/QUORVEL.DAT", "/", "QUORVEL.DAT"},
        {"backups/", "backups/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::folder_of(c.path), c.folder) << c.path;
        EXPECT_EQ(platform::file_name_of(c.path), c.name) << c.path;
    }
    for (const char* folder : {"backups", "backups/"}) EXPECT_EQ(platform::as_folder(folder), "backups/") << folder;
    // An empty folder stays empty, since adding a slash would turn the current folder into the
    // root.
    EXPECT_EQ(platform::as_folder(""), "");
}

} // namespace
} // namespace quorvel
