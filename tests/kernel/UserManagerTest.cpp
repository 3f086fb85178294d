// Users and their active documents, and the idle clean-up pass, run directly on an engine
// started in web mode (idle limit 1830 s): idleness is made by moving access times back. The
// test holds ApiMutex throughout, as requests do, so the timer's own pass cannot interfere.
#include "kernel/QzUserManager.h"

#include "document/QzPart.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzModeler.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace {

class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt::LogCursor start;
        ASSERT_TRUE(QzModeler::StartEngine(-1, true));
        // The timer's first pass starts at once and logs its name before it waits for ApiMutex,
        // which the fixture holds: let those lines be written before a test reads the log.
        ASSERT_TRUE(vt::WaitUntil([&] { return start.Saw("QzWeb_CleanUp"); }));
    }
    void TearDown() override { QzModeler::StopEngine(0); }

    static QzUserManager& Users() { return *QzModeler::UserManager(); }

    static QzPart* NewPartFor(int user) {
        auto* part = new QzPart();
        EXPECT_TRUE(QzModeler::SwitchActiveModelDoc(user, part));
        return part;
    }
    // A day without access.
    static void MakeIdle(QzHasTime& item) { item.SetAccessTime(QzHasTime::Now() - 86400); }
    static void MakeIdle(int user) { MakeIdle(*Users().FindUser(user)); }

    static std::vector<int> UserIds() {
        std::vector<int> ids;
        for (const QzUserManager::QzUser* user : Users().Users())
            ids.push_back(user->UserId());
        return ids;
    }
    static bool IsOpen(const QzModelDoc* document, std::int64_t id) {
        return QzModeler::IsLiveEntity(document, id);
    }

    vt::EngineHome home_;
    std::unique_lock<std::recursive_mutex> api_{ApiMutex};
};

TEST_F(UserManagerTest, ANewUserIsMadeOnItsFirstSwitch) {
    vt::LogCursor cursor;
    QzPart* part = NewPartFor(5);
    EXPECT_EQ(UserIds(), std::vector<int>{5});
    EXPECT_EQ(QzModeler::ActiveModelDoc(5), part);
    const std::string doc = std::to_string(part->UUID());
    // The clean-up timer's first pass may write its opening lines before it waits for the
    // mutex this test holds; only the switch's own detail lines are compared.
    std::vector<std::string> details;
    for (const std::string& line : cursor.NewLines())
        if (!line.empty() && line[0] == '\t')
            details.push_back(line);
    EXPECT_EQ(details,
              (std::vector<std::string>{"\tMake new user: 5",
                                        "\tSwitch active doc: user = 5, doc = " + doc + " ",
                                        "\tCurrent active doc is: user = 5, doc = " + doc + " "}));
}

TEST_F(UserManagerTest, SwitchingMakesTheDocumentsPartitionCurrentAndTouchesBoth) {
    QzPart* first = NewPartFor(1);
    QzPart* second = NewPartFor(2);
    MakeIdle(1);
    MakeIdle(*first);
    EXPECT_TRUE(QzModeler::SwitchActiveModelDoc(1, first));
    PK_PARTITION_t current = 0;
    PK_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, first->Partition().Tag());
    EXPECT_LT(Users().FindUser(1)->NoActiveSeconds(), 5.0);
    EXPECT_LT(first->NoActiveSeconds(), 5.0);
    EXPECT_EQ(UserIds(), (std::vector<int>{1, 2}));
    EXPECT_NE(first->Partition().Tag(), second->Partition().Tag());
}

TEST_F(UserManagerTest, LookupsRefuseUnknownUsersAndDocumentsThatAreGone) {
    EXPECT_EQ(QzModeler::ActiveModelDoc(9), nullptr);
    EXPECT_FALSE(QzModeler::SwitchActiveModelDoc(9, nullptr));
    EXPECT_TRUE(UserIds().empty());

    QzPart* part = NewPartFor(3);
    delete part;
    EXPECT_EQ(QzModeler::ActiveModelDoc(3), nullptr);
    // The user's own lookup still answers the stored pointer, but never follows it.
    EXPECT_FALSE(Users().FindUser(3)->HasValidDocument());
    // Nor does the switch: the freed document is looked up by address, never read.
    EXPECT_FALSE(QzModeler::SwitchActiveModelDoc(3, part));
}

TEST_F(UserManagerTest, TheLastUserStaysHoweverIdle) {
    NewPartFor(7);
    MakeIdle(7);
    vt::LogCursor cursor;
    QzUserManager::QzWeb_CleanUp();
    EXPECT_EQ(UserIds(), std::vector<int>{7});
    EXPECT_TRUE(
        vt::InOrder(cursor.NewLines(),
                    {"", "QzWeb_CleanUp", "QzWeb_CleanUp: Start ...", "\tUser: 7",
                     "\t Only 1 user(s) left, no need to clean anymore.", "QzWeb_CleanUp: End."}));
}

TEST_F(UserManagerTest, IdleUsersGoWhileTwoRemainAndTheirIdleDocumentsAreClosed) {
    QzPart* a = NewPartFor(1);
    QzPart* b = NewPartFor(2);
    QzPart* c = NewPartFor(3);
    const std::int64_t aId = a->UUID(), bId = b->UUID(), cId = c->UUID();
    for (int user : {1, 2, 3})
        MakeIdle(user);
    for (QzPart* part : {a, b, c})
        MakeIdle(*part);
    vt::LogCursor cursor;
    QzUserManager::QzWeb_CleanUp();

    EXPECT_EQ(UserIds(), std::vector<int>{3});
    EXPECT_FALSE(IsOpen(a, aId));
    EXPECT_FALSE(IsOpen(b, bId));
    EXPECT_TRUE(IsOpen(c, cId));  // still the remaining user's active document
    const std::string facts = " (" + std::to_string(aId) + "-R 0: " + QzPart::DefaultName() + "): ";
    EXPECT_TRUE(vt::InOrder(
        cursor.NewLines(),
        {"\tUser: 1", "\tRemove inactive user: 1", "\tUser: 2", "\tRemove inactive user: 2",
         "\tUser: 3", "\t Only 1 user(s) left, no need to clean anymore.", "\tDocument" + facts,
         "\tClosed inactive document" + facts}));
    EXPECT_EQ(cursor.Count("\tUser: 3"), 1);
}

TEST_F(UserManagerTest, OnlyIdleUnreferencedDocumentsThatNoUserWorksOnAreClosed) {
    NewPartFor(1);
    NewPartFor(2);
    // User 1 moves on to another part; its first part and two more are left without a user.
    QzPart* left = dynamic_cast<QzPart*>(QzModeler::ActiveModelDoc(1));
    QzPart* idleActive = NewPartFor(1);
    auto* referenced = new QzPart();
    auto* recent = new QzPart();
    referenced->AddRef();
    for (QzModelDoc* document : std::initializer_list<QzModelDoc*>{left, idleActive, referenced})
        MakeIdle(*document);
    const std::int64_t leftId = left->UUID();

    QzUserManager::QzWeb_CleanUp();

    EXPECT_FALSE(IsOpen(left, leftId));
    EXPECT_TRUE(IsOpen(idleActive, idleActive->UUID()));
    EXPECT_TRUE(IsOpen(referenced, referenced->UUID()));
    EXPECT_TRUE(IsOpen(recent, recent->UUID()));
    EXPECT_EQ(UserIds(), (std::vector<int>{1, 2}));  // neither user was idle
    referenced->ReleaseRef();
}

TEST_F(UserManagerTest, NoPassWhileADocumentIsBeingOpened) {
    NewPartFor(1);
    NewPartFor(2);
    MakeIdle(1);
    vt::LogCursor cursor;
    {
        QzOpeningDocumentScope opening;
        QzUserManager::QzWeb_CleanUp();
    }
    EXPECT_TRUE(cursor.NewLines().empty());
    EXPECT_EQ(UserIds(), (std::vector<int>{1, 2}));
}

TEST_F(UserManagerTest, APassOnAnotherThreadWaitsForTheMutexAndRunsAfterIt) {
    NewPartFor(1);
    NewPartFor(2);
    MakeIdle(1);
    vt::LogCursor cursor;
    auto pass = std::async(std::launch::async, [] { QzUserManager::QzWeb_CleanUp(); });
    ASSERT_TRUE(vt::WaitUntil([&] { return cursor.Saw("QzWeb_CleanUp"); }));
    EXPECT_EQ(UserIds(), (std::vector<int>{1, 2}));
    api_.unlock();
    pass.get();
    api_.lock();
    EXPECT_EQ(UserIds(), std::vector<int>{2});
}

TEST_F(UserManagerTest, IdleLimitAndPeriodFollowTheMode) {
    EXPECT_EQ(QzUserManager::IdleLimitSeconds(), 1830);
    EXPECT_EQ(QzUserManager::CleanUpPeriodSeconds(true), 300.0);
    EXPECT_EQ(QzUserManager::CleanUpPeriodSeconds(false), 18.0);
    {
        QzUserManager desktop(false);
        EXPECT_EQ(QzUserManager::IdleLimitSeconds(), 1);
    }
}

// ---- The timer ----

std::atomic<int> timerCalls{0};
std::atomic<bool> stopSeenByCallback{false};

void CountCall() {
    ++timerCalls;
}

// Waits, as the clean-up pass does, until its timer is stopped.
void WaitForStop() {
    ++timerCalls;
    while (!QzTimer::StopRequestedOnThisThread())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopSeenByCallback = true;
}

TEST(QzTimerTest, CallsAtOnceAndThenEachPeriodUntilStopped) {
    timerCalls = 0;
    QzTimer timer;
    timer.start(0.001, &CountCall);
    EXPECT_TRUE(timer.IsRunning());
    timer.start(0.001, &CountCall);  // running already: ignored
    ASSERT_TRUE(vt::WaitUntil([] { return timerCalls.load() >= 3; }));
    timer.stop();
    timer.join();
    const int calls = timerCalls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(timerCalls.load(), calls);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(QzTimerTest, StopWakesALongPeriodAndTellsTheTimersThreadOnly) {
    timerCalls = 0;
    stopSeenByCallback = false;
    EXPECT_FALSE(QzTimer::StopRequestedOnThisThread());
    {
        QzTimer timer;
        timer.start(300.0, &WaitForStop);
        ASSERT_TRUE(vt::WaitUntil([] { return timerCalls.load() == 1; }));
        EXPECT_FALSE(QzTimer::StopRequestedOnThisThread());
        // The destructor stops and joins: the callback sees the stop, the 300 s wait is cut short.
    }
    EXPECT_TRUE(stopSeenByCallback.load());
    EXPECT_EQ(timerCalls.load(), 1);
}

// ---- The stop and a pass that waits for the mutex ----

TEST(EngineStopTest, StopDoesNotWaitForAPassBlockedOnTheMutex) {
    vt::EngineHome home;
    vt::LogCursor cursor;
    // The host's thread: it holds ApiMutex over the start and the stop, as the requests do.
    // The timer's first pass starts at once and waits for the mutex meanwhile.
    auto host = std::async(std::launch::async, [&] {
        std::lock_guard<std::recursive_mutex> api(ApiMutex);
        if (!QzModeler::StartEngine(1, true) ||
            !vt::WaitUntil([&] { return cursor.Saw("QzWeb_CleanUp"); }))
            return false;
        return QzModeler::StopEngine(1);
    });
    // A deadlock would leave the stop waiting for good: report it instead of hanging the suite.
    if (host.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the engine stop deadlocked with the clean-up pass";
        std::abort();
    }
    EXPECT_TRUE(host.get());
    EXPECT_EQ(QzModeler::DefaultModeler(), nullptr);
    // The pass gave up without running.
    EXPECT_TRUE(cursor.Saw("QzWeb_CleanUp"));
    EXPECT_FALSE(cursor.Saw("QzWeb_CleanUp: Start ..."));
}

TEST(EngineStopTest, APassAfterTheStopDoesNothing) {
    vt::EngineHome home;
    vt::LogCursor cursor;
    QzUserManager::QzWeb_CleanUp();
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{"", "QzWeb_CleanUp", "QzWeb_CleanUp: Start ...",
                                        "QzWeb_CleanUp: End."}));
}

}  // namespace
