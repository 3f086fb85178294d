// The exported engine functions: start and stop inside the interface frame (log lines, the
// mutex, the catch-all answering false) and the engine-wide channel and load settings.
#include <Varnholt/QzWeb.h>

#include "interface/FrameTestSupport.h"
#include "kernel/QzModeler.h"
#include "kernel/QzUserManager.h"
#include "support/Golden.h"

#include "zRCommonBase/zRPahHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class QzWebStartStopTest : public ::testing::Test {
protected:
    void TearDown() override { QzWeb_StopModeler(0, nullptr); }

    vt::EngineHome home_;
};

TEST_F(QzWebStartStopTest, StartAndStopAnswerTrueInsideTheirFrames) {
    vt::LogCursor cursor;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(QzWeb_StartModeler(1, nullptr));
    EXPECT_NE(QzModeler::ActiveModelDoc(1), nullptr);
    EXPECT_TRUE(QzWeb_StartModeler(2, nullptr));
    EXPECT_NE(QzModeler::ActiveModelDoc(2), QzModeler::ActiveModelDoc(1));
    EXPECT_TRUE(QzWeb_StopModeler(1, nullptr));
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_TRUE(QzWeb_StopModeler(1, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QzWeb_StartModeler\nQzWeb_StartModeler\nQzWeb_StopModeler\nQzWeb_StopModeler\n");
    EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());

    EXPECT_TRUE(vt::InOrder(
        cursor.NewLines(),
        {"", "QzWeb_StartModeler", "QzWeb_StartModeler: Start ...", "\tMake new user: 1",
         "QzWeb_StartModeler: End.", "", "QzWeb_StartModeler", "QzWeb_StartModeler: Start ...",
         "\tThe Brannock is already started.", "\tMake new user: 2", "QzWeb_StartModeler: End.", "",
         "QzWeb_StopModeler", "QzWeb_StopModeler: Start ...", "QzWeb_StopModeler: End."}));
}

// A log line without the entry time that opens a new entry.
std::string WithoutEntryTime(const std::string& line) {
    const std::size_t end = line.find("] ");
    return line.starts_with('[') && end != std::string::npos ? line.substr(end + 2) : line;
}

// The log text without the clean-up thread's passes: the thread starts with the engine and its
// first pass writes its lines among the start's and stop's at whatever moment it runs. A pass's
// own lines carry its name; its detail lines (tab-led) follow its start line until it ends or
// another function takes the mutex and starts. The empty line that opens a pass is written apart
// from its name and can land anywhere, so an empty line is kept only where it opens a function.
std::string WithoutCleanUpPasses(const std::string& text) {
    std::vector<std::string> kept;
    bool inPass = false;
    for (const std::string& line : vt::LinesOf(text)) {
        if (line.find("QzWeb_CleanUp") != std::string::npos) {
            inPass = line.ends_with(": Start ...");
            continue;
        }
        if (line.ends_with(": Start ..."))
            inPass = false;
        if (!(inPass && WithoutEntryTime(line).starts_with('\t')))
            kept.push_back(line);
    }
    auto opensAFunction = [&](std::size_t i) {
        if (i + 1 >= kept.size())
            return false;
        const std::string next = WithoutEntryTime(kept[i + 1]);
        return !next.empty() && !next.starts_with('\t') && next.find(':') == std::string::npos;
    };
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (!kept[i].empty() || opensAFunction(i))
            joined += kept[i] + "\n";
    return joined;
}

// The whole process log of one start and stop through the exported functions, as a fresh
// process writes it: entry times, the process id and the test's folders normalised.
TEST_F(QzWebStartStopTest, LogOfAStartAndStopMatchesGolden) {
    ASSERT_TRUE(QzWeb_StartModeler(1, nullptr));
    ASSERT_TRUE(QzWeb_StopModeler(1, nullptr));
    vt::ExpectMatchesGolden("interface/start_and_stop.log",
                            vt::NormalisedLogText(WithoutCleanUpPasses(vt::ProcessLogText()),
                                                  {{home_.folder().path().string(), "<home>"},
                                                   {zRPahHelper::GetExeDirectory(), "<exe>/"},
                                                   {std::to_string(::getpid()), "<pid>"}}));
}

TEST_F(QzWebStartStopTest, AStartThatFailsAnswersFalseAndLeavesTheMutexFree) {
    vt::LogCursor cursor;
    QzTimer::FailNextStartForTesting();
    EXPECT_FALSE(QzWeb_StartModeler(1, nullptr));
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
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
    EXPECT_EQ(QzWeb_GetChannelNo(), 3);
    EXPECT_TRUE(QzWeb_SetLoadByViZAD(true));
    EXPECT_TRUE(LoadByDesktopFlag.load());
    EXPECT_TRUE(QzWeb_SetLoadByViZAD(false));
    EXPECT_FALSE(LoadByDesktopFlag.load());
    QzWeb_SetChannelNo(0);
    EXPECT_EQ(QzWeb_GetChannelNo(), 0);
    EXPECT_EQ(cursor.NewLines(), (std::vector<std::string>{"\tSet kernel client channel = 3",
                                                           "\tSet kernel client channel = 0"}));
}

TEST_F(QzWebStartStopTest, AUserStartingOnAChannelWorksOnTheChannelUsersDocument) {
    QzWeb_SetChannelNo(3);
    ASSERT_TRUE(QzWeb_StartModeler(3, nullptr));
    QzModelDoc* shared = QzModeler::ActiveModelDoc(3);
    ASSERT_NE(shared, nullptr);
    vt::LogCursor cursor;
    // The switch comes before the start, which then finds the user with a document.
    EXPECT_TRUE(QzWeb_StartModeler(5, nullptr));
    EXPECT_EQ(QzModeler::ActiveModelDoc(5), shared);
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(),
                            {"QzWeb_StartModeler: Start ...",
                             "\tSwitch user (5)'s active-doc to cooperating channel (3)'s doc!",
                             "\tThe Brannock is already started.", "QzWeb_StartModeler: End."}));
    QzWeb_SetChannelNo(0);
}

}  // namespace
