// Saves through the engine's file callbacks and the STEP writer: a write that fails midway
// keeps the old file byte for byte, a save keeps the old file's mode, and nothing is written
// through a planted link; the kernel journal gets 0640 under any umask.
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "support/TempDirectory.h"

#include "QzModel/QzModelLibrary.h"
#include "QzModel/QzModelStep.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

class SafeSavesTest : public vt::KernelSessionTest {
protected:
    PK_ERROR_code_t TransmitText(PK_BODY_t body, const fs::path& key) {
        PK_PART_transmit_o_t options;
        options.transmit_format = PK_transmit_format_text_c;
        return PK_PART_transmit(1, &body, key.c_str(), &options);
    }
    int SaveStep(PK_BODY_t body, const fs::path& path) {
        return CVGMSaveStepFile(path.c_str(), 1, &body);
    }
    vt::TempDirectory folder_;
};

// The child process may write only a little past the files' headers; every save then fails
// midway, and the parent finds the old files as they were.
TEST_F(SafeSavesTest, AWriteThatFailsMidwayKeepsTheOldFilesByteForByte) {
    const PK_BODY_t small = vt::MakeBlock(1, 1, 1);
    ASSERT_EQ(TransmitText(small, folder_ / "part"), PK_ERROR_no_errors);
    ASSERT_EQ(SaveStep(small, folder_ / "part.stp"), 1);
    const std::string oldPart = vt::TempDirectory::readFile(folder_ / "part.x_t");
    const std::string oldStep = vt::TempDirectory::readFile(folder_ / "part.stp");
    const PK_BODY_t big = vt::MakeBlock(2, 2, 2);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 600;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool partFailed = TransmitText(big, folder_ / "part") != PK_ERROR_no_errors;
        const bool stepFailed = SaveStep(big, folder_ / "part.stp") == 0;
        ::_exit(partFailed && stepFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both saves should have failed in the child";
    EXPECT_EQ(vt::TempDirectory::readFile(folder_ / "part.x_t"), oldPart);
    EXPECT_EQ(vt::TempDirectory::readFile(folder_ / "part.stp"), oldStep);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2)
        << "no temporary is left behind";
}

TEST_F(SafeSavesTest, SavesKeepTheModeOfTheFileTheyReplace) {
    const PK_BODY_t body = vt::MakeBlock(1, 1, 1);
    ASSERT_EQ(TransmitText(body, folder_ / "part"), PK_ERROR_no_errors);
    ASSERT_EQ(SaveStep(body, folder_ / "part.stp"), 1);
    for (const fs::path& file : {folder_ / "part.x_t", folder_ / "part.stp"})
        ::chmod(file.c_str(), 0600);
    ASSERT_EQ(TransmitText(body, folder_ / "part"), PK_ERROR_no_errors);
    ASSERT_EQ(SaveStep(body, folder_ / "part.stp"), 1);
    EXPECT_EQ(ModeOf(folder_ / "part.x_t"), 0600u);
    EXPECT_EQ(ModeOf(folder_ / "part.stp"), 0600u);
}

// The STEP save once wrote "target.writing-<pid>" and followed a link planted there.
TEST_F(SafeSavesTest, AStepSaveDoesNotFollowALinkAtTheOldTemporaryName) {
    folder_.writeFile("victim", "precious");
    const fs::path target = folder_ / "model.stp";
    fs::create_symlink(folder_ / "victim",
                       target.string() + ".writing-" + std::to_string(::getpid()));
    ASSERT_EQ(SaveStep(vt::MakeBlock(1, 1, 1), target), 1);
    EXPECT_EQ(vt::TempDirectory::readFile(folder_ / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST_F(SafeSavesTest, TheKernelJournalIsOwnerAndGroupOnlyUnderAnOpenUmask) {
    const mode_t saved = ::umask(0);
    const std::u16string path = (folder_ / "session.journal").u16string();
    ASSERT_NE(InitializeQzModelLog(path.c_str()), 0);
    vt::MakeBlock(1, 1, 1);
    CloseQzModelLog();
    ::umask(saved);
    EXPECT_EQ(ModeOf(folder_ / "session.journal"), 0640u);
}

}  // namespace
