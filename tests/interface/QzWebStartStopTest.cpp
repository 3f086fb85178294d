// The exported engine functions: start and stop inside the interface frame (log lines, the
// mutex, the catch-all answering false) and the engine-wide channel and load settings.
#include <Varnholt/QzWeb.h>

#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzModeler.h"
#include "kernel/QzUserManager.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <future>

namespace {

class QzWebStartStopTest : public ::testing::Test {
protected:
    void TearDown() override { QzWeb_StopModeler(0, nullptr); }

    static bool MutexFreeForOtherThreads() {
        return std::async(std::launch::async,
                          [] {
                              if (!ApiMutex.try_lock())
                                  return false;
                              ApiMutex.unlock();
                              return true;
                          })
            .get();
    }

    vt::EngineHome home_;
};

TEST_F(QzWebStartStopTest, StartAndStopAnswerTrueInsideTheirFrames) {
    vt::LogCursor cursor;
    EXPECT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_NE(QzModeler::ActiveModelDoc(1), nullptr);
    EXPECT_TRUE(QzWeb_StartModeler(2, nullptr));
    EXPECT_NE(QzModeler::ActiveModelDoc(2), QzModeler::ActiveModelDoc(1));
    EXPECT_TRUE(QzWeb_StopModeler(1, nullptr));
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_TRUE(QzWeb_StopModeler(1, nullptr));
    EXPECT_TRUE(MutexFreeForOtherThreads());

    EXPECT_TRUE(vt::InOrder(
        cursor.NewLines(),
        {"", "QzWeb_StartModeler", "QzWeb_StartModeler: Start ...", "\tMake new user: 1",
         "QzWeb_StartModeler: End.", "", "QzWeb_StartModeler", "QzWeb_StartModeler: Start ...",
         "\tThe Brannock is already started.", "\tMake new user: 2", "QzWeb_StartModeler: End.", "",
         "QzWeb_StopModeler", "QzWeb_StopModeler: Start ...", "QzWeb_StopModeler: End."}));
}

TEST_F(QzWebStartStopTest, AStartThatFailsAnswersFalseAndLeavesTheMutexFree) {
    vt::LogCursor cursor;
    QzTimer::FailNextStartForTesting();
    EXPECT_FALSE(QzWeb_StartModeler(1, nullptr));
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_TRUE(MutexFreeForOtherThreads());
    // The catch-all line follows the frame's end line, written once the mutex is free.
    EXPECT_TRUE(
        vt::InOrder(cursor.NewLines(), {"QzWeb_StartModeler: Start ...", "QzWeb_StartModeler: End.",
                                        "Unknown exception occurs."}));

    EXPECT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_NE(QzModeler::ActiveModelDoc(1), nullptr);
}

TEST_F(QzWebStartStopTest, ChannelAndLoadFlagAreStoredWithoutTheFrame) {
    vt::LogCursor cursor;
    QzWeb_SetChannelNo(3);
    EXPECT_EQ(KernelClientChannel.load(), 3);
    EXPECT_TRUE(QzWeb_SetLoadByViZAD(true));
    EXPECT_TRUE(LoadByDesktopFlag.load());
    EXPECT_TRUE(QzWeb_SetLoadByViZAD(false));
    EXPECT_FALSE(LoadByDesktopFlag.load());
    QzWeb_SetChannelNo(0);
    EXPECT_EQ(cursor.NewLines(), (std::vector<std::string>{"\tSet kernel client channel = 3",
                                                           "\tSet kernel client channel = 0"}));
}

}  // namespace
