// Safe opens and atomic replacement: modes kept or fixed whatever the umask, links never
// followed, only regular files read, and a failed replacement leaves the target as it was.
#include "zRCommonBase/zRLogger.h"
#include "zRCommonBase/zRSafeFiles.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using zRSafeFiles::AtomicFileWrite;

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts it back.
struct Umask {
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }
    mode_t saved;
};

TEST(SafeFilesTest, AReplacementKeepsTheModeOfTheFileItReplaces) {
    vt::TempDirectory folder;
    const fs::path target = folder / "part.x_t";
    folder.writeFile("part.x_t", "old");
    ::chmod(target.c_str(), 0600);
    AtomicFileWrite file;
    ASSERT_TRUE(file.Open(target.string()));
    EXPECT_NE(file.TemporaryPath().find(folder.path().string()), std::string::npos);
    std::fputs("new", file.File());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(vt::TempDirectory::readFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(SafeFilesTest, ANewFileGetsTheUmaskModeAndADiscardedOneLeavesNothing) {
    vt::TempDirectory folder;
    Umask mask(022);
    {
        AtomicFileWrite file;
        ASSERT_TRUE(file.Open((folder / "new").string()));
        std::fputs("bytes", file.File());
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ModeOf(folder / "new"), 0644u);
    {
        AtomicFileWrite file;
        ASSERT_TRUE(file.Open((folder / "new").string()));
        std::fputs("half", file.File());
    }  // never committed
    EXPECT_EQ(vt::TempDirectory::readFile(folder / "new"), "bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A link planted at the target is replaced by the new file; the file it points at is untouched.
TEST(SafeFilesTest, AReplacementNeverWritesThroughALink) {
    vt::TempDirectory folder;
    folder.writeFile("victim", "precious");
    fs::create_symlink(folder / "victim", folder / "target");
    AtomicFileWrite file;
    ASSERT_TRUE(file.Open((folder / "target").string()));
    std::fputs("saved", file.File());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(vt::TempDirectory::readFile(folder / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(folder / "target"));
    EXPECT_EQ(vt::TempDirectory::readFile(folder / "target"), "saved");
}

TEST(SafeFilesTest, OnlyRegularFilesAreRead) {
    vt::TempDirectory folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const fs::path& path : {folder / "fifo", fs::path("/dev/zero"), folder.path()}) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_EQ(zRSafeFiles::OpenRegularFileForReading(path.string()), -1);
        EXPECT_EQ(errno, EINVAL);
        std::string bytes;
        EXPECT_FALSE(zRSafeFiles::ReadRegularFile(path.string(), bytes));
    }
    errno = 0;
    EXPECT_EQ(zRSafeFiles::OpenRegularFileForReading((folder / "missing").string()), -1);
    EXPECT_EQ(errno, ENOENT);
    folder.writeFile("part", "content");
    std::string bytes;
    EXPECT_TRUE(zRSafeFiles::ReadRegularFile((folder / "part").string(), bytes));
    EXPECT_EQ(bytes, "content");
}

// Under umask 000 the log gets 0640 and a folder made for journals 0750; a link planted at the
// log's predictable name is refused and the file it points at keeps its bytes.
TEST(SafeFilesTest, LogAndFolderModesHoldUnderAnOpenUmaskAndLinksAreRefused) {
    vt::TempDirectory folder;
    Umask mask(0);
    {
        zRLogger log;
        ASSERT_TRUE(log.Open((folder / "Quillon_1.log").string(), false, false));
        log.WriteLine("line", true, true);
    }
    EXPECT_EQ(ModeOf(folder / "Quillon_1.log"), 0640u);
    ASSERT_TRUE(zRSafeFiles::MakeDirectory((folder / "QzModelJournals/").string(), 0750));
    EXPECT_EQ(ModeOf(folder / "QzModelJournals"), 0750u);

    folder.writeFile("victim", "precious");
    fs::create_symlink(folder / "victim", folder / "Quillon_2.log");
    zRLogger planted;
    EXPECT_FALSE(planted.Open((folder / "Quillon_2.log").string(), false, false));
    EXPECT_EQ(vt::TempDirectory::readFile(folder / "victim"), "precious");
    EXPECT_LT(zRSafeFiles::OpenNoFollow((folder / "Quillon_2.log").string(), O_APPEND, 0640), 0);
}

}  // namespace
