// The engine's start and stop: configuration, log, journal and kernel session at the first
// start, a part per user, the stop of everything, and a start after a stop. Tests that need a
// process in which the engine never started skip themselves elsewhere (ctest runs each test in
// a process of its own).
#include "kernel/QzModeler.h"

#include "document/QzPart.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzLog.h"
#include "kernel/QzUserManager.h"
#include "support/EngineHome.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"

#include "QzModel/PK.h"
#include "QzModel/QzModelLibrary.h"

#include "zRCommonBase/zRPahHelper.h"

#include <Varnholt/VarnholtVersion.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The kernel is asked directly, so a test can set this answer beside the engine's own
// KernelSessionStarted(). The result starts as false and an error code also gives false, so a
// failed query cannot pass for a running session.
bool SessionRuns() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    return PK_SESSION_is_running(&running) == PK_ERROR_no_errors && running == PK_LOGICAL_true;
}

// Both conditions must hold: no modeller type chosen yet and no process log open. The tests that
// check what a first start chooses skip themselves when either one fails.
bool FreshProcess() {
    return QzModeler::gsGMEngineTye == QzModeler::QZ_GM_Unknown && !zRLogger::ProcessLog().IsOpen();
}

// A part that reports its deletion.
class WatchedPart : public QzPart {
public:
    // The flag is held by reference and written in the destructor, so the bool must outlive the
    // part. In the stop test the flags are locals and StopEngine deletes the parts before they
    // leave scope.
    explicit WatchedPart(bool& deleted) : deleted_(deleted) {}
    ~WatchedPart() override { deleted_ = true; }

private:
    bool& deleted_;
};

class EngineLifecycleTest : public ::testing::Test {
protected:
    // Runs after a skipped or failed test body too, so a failed ASSERT does not hand a running
    // engine to the next test. The journal is closed before its file is removed, and an empty path
    // means there is no file to remove.
    void TearDown() override {
        QzModeler::StopEngine(0);
        // The journal lives beside the test program; each test removes its own.
        CloseQzModelLog();
        const std::string journal = QzModeler::KernelJournalPath();
        if (!journal.empty())
            std::filesystem::remove(journal);
    }

    static std::vector<const QzModelDoc*> Documents() { return QzModeler::AllDocuments(); }
};

TEST_F(EngineLifecycleTest, TheFirstStartSetsUpTheEngineAndGivesTheUserAnEmptyPart) {
    if (!FreshProcess())
        GTEST_SKIP() << "needs a process in which the engine never started";
    // The configuration's folder and this test's current directory, where the log opens.
    vt::TempDirectory home;
    // Must come before StartEngine, which reads and writes the configuration in this folder.
    QzEngineConfig::SetConfigFolderForTesting(home.path().string());
    const auto previousDirectory = std::filesystem::current_path();
    std::filesystem::current_path(home.path());

    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    EXPECT_EQ(std::filesystem::current_path(), home.path());
    EXPECT_EQ(QzModeler::StartDirectory(), home.path().string() + "/");

    // The test put no configuration in the folder, so the file found here was written by the start
    // itself: the template plus one newline.
    EXPECT_EQ(vt::TempDirectory::readFile(home / "Varnholt.ini"),
              std::string(QzEngineConfig::ConfigTemplate()) + "\n");

    // The process id in the name keeps processes that share a directory from sharing a log.
    const std::string logName = "Quillon_" + std::to_string(::getpid());
    EXPECT_EQ(QzLogName(), logName);
    EXPECT_EQ(zRLogger::ProcessLog().GetPath(), (home / (logName + ".log")).string());
    const std::vector<std::string> lines = vt::LogLinesOf(vt::ProcessLogText());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              FormatString("Brannock Version: %d.%d.%d.%d ( PID = %d )", VARNHOLT_VERSION_MAJOR,
                           VARNHOLT_VERSION_MINOR, VARNHOLT_VERSION_PATCH, VARNHOLT_VERSION_BUILD,
                           static_cast<int>(::getpid())));
    // The choice of modeller has to be logged before the user is made.
    EXPECT_TRUE(vt::InOrder(
        lines, {"Found Geometry-Modeler(1-Parasolid, 2-Corvid, 3-CorvidCloud) from ini-file : 1",
                "\tMake new user: 1"}));

    // The journal goes beside the program, not into the current directory, which is why moving to
    // the temporary directory above does not move it.
    const std::string journal = QzModeler::KernelJournalPath();
    EXPECT_EQ(zRPahHelper::GetDirectory(journal),
              zRPahHelper::GetExeDirectory() + "QzModelJournals/");
    EXPECT_TRUE(journal.ends_with("-" + std::to_string(::getpid()) + ".journal")) << journal;
    EXPECT_TRUE(std::filesystem::exists(journal));

    EXPECT_TRUE(SessionRuns());
    EXPECT_TRUE(QzModeler::KernelSessionStarted());
    // Starts as false, so the check passes on the kernel's answer and not on the initial value.
    PK_LOGICAL_t rollForward = PK_LOGICAL_false;
    PK_SESSION_ask_roll_forward(&rollForward);
    EXPECT_EQ(rollForward, PK_LOGICAL_true);
    // With modeller 1 the delta callbacks are registered; the Corvid test below expects them to be
    // null.
    PK_DELTA_frustrum_t deltas;
    PK_DELTA_ask_callbacks(&deltas);
    EXPECT_NE(deltas.open_for_write_fn, nullptr);
    EXPECT_NE(BodyIdAttributeDefinition(), 0);

    auto* part = dynamic_cast<QzPart*>(QzModeler::ActiveModelDoc(1));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->ListedBodies().empty());
    EXPECT_NE(part->Partition().Tag(), 0);
    // The new part's partition is also the kernel's current one, so bodies made next land in this
    // part.
    EXPECT_EQ(vt::CurrentPartition(), part->Partition().Tag());
    EXPECT_EQ(Documents().size(), 1u);

    // The log and the current directory both lie in the temporary directory, so the engine is
    // stopped, the log closed and the old directory restored before `home` leaves scope. The stop
    // in TearDown then finds the engine already stopped.
    QzModeler::StopEngine(1);
    zRLogger::ProcessLog().Close();
    std::filesystem::current_path(previousDirectory);
    QzEngineConfig::SetConfigFolderForTesting("");
}

TEST_F(EngineLifecycleTest, EachUserGetsAPartOfItsOwn) {
    vt::EngineHome home;
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    QzModelDoc* first = QzModeler::ActiveModelDoc(1);
    vt::LogCursor cursor;
    // A start while the engine runs does not set it up again: it logs that the engine is already
    // started and still gives the new user a document.
    ASSERT_TRUE(QzModeler::StartEngine(2, true));
    EXPECT_TRUE(cursor.Saw("\tThe Brannock is already started."));
    QzModelDoc* second = QzModeler::ActiveModelDoc(2);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->Partition().Tag(), first->Partition().Tag());

    // A user with a document keeps it.
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    EXPECT_EQ(QzModeler::ActiveModelDoc(1), first);
    // Three starts leave two documents, one for each user, because the repeated start for user 1
    // added none.
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(EngineLifecycleTest, WithoutAUserOrInDesktopModeNoDocumentIsMade) {
    vt::EngineHome home;
    // The id -1 stands for no user: the engine starts, but neither a user nor a document is made.
    ASSERT_TRUE(QzModeler::StartEngine(-1, true));
    EXPECT_TRUE(QzModeler::UserManager()->Users().empty());
    EXPECT_TRUE(Documents().empty());
    // Without this stop the next call would meet a running engine, and the desktop start would not
    // be tested from the beginning.
    QzModeler::StopEngine(0);

    // The second argument selects web mode. With false, even a valid user id such as 4 gets no
    // document.
    ASSERT_TRUE(QzModeler::StartEngine(4, false));
    EXPECT_FALSE(QzModeler::IsWebMode());
    EXPECT_EQ(QzModeler::ActiveModelDoc(4), nullptr);
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(QzUserManager::IdleLimitSeconds(), 1);
}

TEST_F(EngineLifecycleTest, StopDeletesEveryDocumentAndUserAndStopsTheSession) {
    vt::EngineHome home;
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    bool activeDeleted = false;
    bool otherDeleted = false;
    // The part is handed over to user 3, and from then on the engine deletes it; the test must
    // not.
    ASSERT_TRUE(QzModeler::SwitchActiveModelDoc(3, new WatchedPart(activeDeleted)));
    // No pointer is kept. Constructing the part is enough for the stop to find and delete it, so
    // the stop cannot work from the users' active documents alone.
    new WatchedPart(otherDeleted);  // open, but no user's

    EXPECT_TRUE(QzModeler::StopEngine(1));
    EXPECT_TRUE(activeDeleted);
    EXPECT_TRUE(otherDeleted);
    // Both accessors return null after a stop, so a pointer taken from them earlier must not be
    // used past this point.
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_EQ(QzModeler::UserManager(), nullptr);
    EXPECT_FALSE(SessionRuns());
    EXPECT_FALSE(QzModeler::KernelSessionStarted());
    EXPECT_TRUE(QzModeler::IsWebMode());

    // A second stop has nothing to do.
    EXPECT_TRUE(QzModeler::StopEngine(1));
}

TEST_F(EngineLifecycleTest, AStartAfterAStopStartsTheSessionAgainAndReadsTheConfigurationOnce) {
    vt::EngineHome home;
    // Taken before the first start, so the count at the end covers both starts.
    vt::LogCursor cursor;
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    const std::string unitBefore = QzModeler::DefaultUnit().PostFix();
    const std::string logPath = zRLogger::ProcessLog().GetPath();
    ASSERT_TRUE(QzModeler::StopEngine(1));

    // The unit written always differs from the one in use: "cm" is answered with km, anything else
    // with cm. If the second start read the file again, the comparison below would fail.
    home.writeIni(unitBefore == "cm" ? "DefaultUnit = km\n" : "DefaultUnit = cm\n");
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    EXPECT_EQ(QzModeler::DefaultUnit().PostFix(), unitBefore);
    EXPECT_EQ(zRLogger::ProcessLog().GetPath(), logPath);
    EXPECT_TRUE(SessionRuns());
    // The new session needs the attribute definition again; 0 is the kernel's null tag.
    EXPECT_NE(BodyIdAttributeDefinition(), 0);
    QzModelDoc* part = QzModeler::ActiveModelDoc(1);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(vt::CurrentPartition(), part->Partition().Tag());
    // One version line for each start, both in the same log, since its path did not change.
    EXPECT_EQ(cursor.Count(FormatString("Brannock Version: %d.%d.%d.%d ( PID = %d )",
                                        VARNHOLT_VERSION_MAJOR, VARNHOLT_VERSION_MINOR,
                                        VARNHOLT_VERSION_PATCH, VARNHOLT_VERSION_BUILD,
                                        static_cast<int>(::getpid()))),
              2);
}

TEST_F(EngineLifecycleTest, TheLoadByDesktopFlagStartsTheCorvidModellerWithoutDeltaCallbacks) {
    if (!FreshProcess())
        GTEST_SKIP() << "needs a process in which the engine never started";
    vt::EngineHome home;
    // The flag is global and is read during the start, so it is set just before and cleared
    // straight after, to keep it from reaching a later start.
    LoadByDesktopFlag.store(true);
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    LoadByDesktopFlag.store(false);
    EXPECT_EQ(QzModeler::gsGMEngineTye, QzModeler::QZ_GM_Corvid);
    EXPECT_EQ(GetQzModelType(), 1);
    PK_DELTA_frustrum_t deltas;
    PK_DELTA_ask_callbacks(&deltas);
    EXPECT_EQ(deltas.open_for_write_fn, nullptr);
    EXPECT_EQ(deltas.delete_fn, nullptr);
    EXPECT_TRUE(SessionRuns());
    EXPECT_NE(QzModeler::ActiveModelDoc(1), nullptr);
}

TEST_F(EngineLifecycleTest, AStartThatCannotMakeTheCleanUpThreadLeavesTheEngineStopped) {
    vt::EngineHome home;
    // Affects one start only: the second StartEngine below succeeds without any reset.
    QzTimer::FailNextStartForTesting();
    // The exception reaches the caller, but what was set up before it must be undone: no modeller
    // and no kernel session remain, and a later start in the same process works normally.
    EXPECT_THROW(QzModeler::StartEngine(1, true), std::system_error);
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_FALSE(QzModeler::KernelSessionStarted());
    ASSERT_TRUE(QzModeler::StartEngine(1, true));
    EXPECT_NE(QzModeler::ActiveModelDoc(1), nullptr);
}

}  // namespace
