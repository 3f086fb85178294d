// The interface guards: the log frame and ApiMutex of LockAndLogFunction, its variant that
// gives up waiting, and the deletion of temporary kernel entities by AutoDeleteCvEntity.
#include "kernel/QzInterfaceGuards.h"

#include "document/QzPart.h"
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Whether another thread could take the mutex now.
bool FreeForOtherThreads(std::recursive_mutex& mutex) {
    // The try has to run on a thread of its own: a recursive mutex lets its owner lock it again,
    // so trying on the calling thread would succeed even while a guard there holds it. get() waits
    // for the answer.
    return std::async(std::launch::async,
                      [&] {
                          if (!mutex.try_lock())
                              return false;
                          // A mutex must be released by the thread that locked it, so this happens
                          // before the task ends.
                          mutex.unlock();
                          return true;
                      })
        .get();
}

class LockAndLogFunctionTest : public ::testing::Test {
protected:
    vt::EngineHome home_;
    std::recursive_mutex mutex_;
};

TEST_F(LockAndLogFunctionTest, WithoutMutexOrLogDoesNothing) {
    vt::LogCursor cursor;
    {
        // With no mutex there is nothing to hold, so Holds() is false although the guard was never
        // refused anything.
        LockAndLogFunction guard("QzWeb_Quiet", nullptr, false);
        EXPECT_FALSE(guard.Holds());
    }
    EXPECT_TRUE(cursor.NewLines().empty());
}

TEST_F(LockAndLogFunctionTest, FramesTheRequestAndHoldsTheMutexForItsScope) {
    vt::LogCursor cursor;
    {
        LockAndLogFunction guard("QzWeb_Extrude", &mutex_, true);
        EXPECT_TRUE(guard.Holds());
        EXPECT_FALSE(FreeForOtherThreads(mutex_));
        LogLine("\twork");
    }
    EXPECT_TRUE(FreeForOtherThreads(mutex_));
    // The empty line and the name are written before the wait for the mutex, the start line once
    // it is held, and the end line when the guard goes out of scope, after the work.
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{"", "QzWeb_Extrude", "QzWeb_Extrude: Start ...", "\twork",
                                        "QzWeb_Extrude: End."}));
}

TEST_F(LockAndLogFunctionTest, NestedGuardsReenterTheMutexAndLogInsideTheOuterRequest) {
    vt::LogCursor cursor;
    {
        LockAndLogFunction outer("QzWeb_Spin2", &mutex_, true);
        {
            // The same thread locks a second time, which only a recursive mutex allows. The inner
            // guard's end undoes one of the two locks, so other threads stay shut out until the
            // outer one ends.
            LockAndLogFunction inner("QzWeb_Spin", &mutex_, true);
            EXPECT_TRUE(inner.Holds());
        }
        // The outer guard still holds it after the inner one let go.
        EXPECT_FALSE(FreeForOtherThreads(mutex_));
    }
    EXPECT_TRUE(FreeForOtherThreads(mutex_));
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{"", "QzWeb_Spin2", "QzWeb_Spin2: Start ...", "",
                                        "QzWeb_Spin", "QzWeb_Spin: Start ...", "QzWeb_Spin: End.",
                                        "QzWeb_Spin2: End."}));
}

TEST_F(LockAndLogFunctionTest, AWaitingRequestShowsItsNameBeforeItsStart) {
    // Held by the test's own thread, so the guard on the other thread has to wait.
    std::unique_lock<std::recursive_mutex> held(mutex_);
    vt::LogCursor cursor;
    auto waiting = std::async(std::launch::async,
                              [&] { LockAndLogFunction guard("QzWeb_Waiting", &mutex_, true); });
    // The name has to be seen first: without it, a missing start line could just mean that the
    // thread had not got going.
    ASSERT_TRUE(vt::WaitUntil([&] { return cursor.Saw("QzWeb_Waiting"); }));
    EXPECT_FALSE(cursor.Saw("QzWeb_Waiting: Start ..."));
    // Must come before get(), which would otherwise wait for a guard that is itself waiting for
    // this lock.
    held.unlock();
    waiting.get();
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(),
                            {"QzWeb_Waiting", "QzWeb_Waiting: Start ...", "QzWeb_Waiting: End."}));
}

TEST_F(LockAndLogFunctionTest, AGuardThatMayGiveUpStopsWaitingWhenAsked) {
    std::unique_lock<std::recursive_mutex> held(mutex_);
    // Atomic because the waiting thread counts while the test's thread reads.
    std::atomic<int> asked{0};
    vt::LogCursor cursor;
    auto result = std::async(std::launch::async, [&] {
        // The guard asks again and again while it waits. The answers to the first two questions
        // are no and the third is yes, so it gives up without the mutex. The log then has the end
        // line but no start line.
        LockAndLogFunction guard("QzWeb_CleanUp", &mutex_, true, [&] { return ++asked >= 3; });
        return guard.Holds();
    });
    EXPECT_FALSE(result.get());
    EXPECT_GE(asked.load(), 3);
    EXPECT_EQ(cursor.NewLines(),
              (std::vector<std::string>{"", "QzWeb_CleanUp", "QzWeb_CleanUp: End."}));
}

TEST_F(LockAndLogFunctionTest, AGuardThatMayGiveUpTakesTheMutexOnceItIsFree) {
    std::unique_lock<std::recursive_mutex> held(mutex_);
    std::atomic<bool> tried{false};
    auto result = std::async(std::launch::async, [&] {
        // A first question proves that the guard found the mutex taken and is waiting; only then
        // does the test release it. The answer is always no, so the guard can end its wait only by
        // getting the mutex.
        LockAndLogFunction guard("QzWeb_CleanUp", &mutex_, false, [&] {
            tried = true;
            return false;
        });
        return guard.Holds();
    });
    ASSERT_TRUE(vt::WaitUntil([&] { return tried.load(); }));
    held.unlock();
    EXPECT_TRUE(result.get());
}

// ---- AutoDeleteCvEntity ----

class AutoDeleteCvEntityTest : public vt::KernelSessionTest {};

TEST_F(AutoDeleteCvEntityTest, DeletesEachListedEntityOnceAndRefusesNull) {
    const cvBody first = vt::MakeBlock(1, 1, 1);
    const cvBody second = vt::MakeBlock(2, 2, 2);
    {
        AutoDeleteCvEntity temporaries;
        EXPECT_TRUE(temporaries.Add(first));
        EXPECT_TRUE(temporaries.Add(second));
        // A repeated entity is accepted but listed once, so it is not deleted a second time when
        // the scope ends.
        EXPECT_TRUE(temporaries.Add(first));
        EXPECT_FALSE(temporaries.Add(0));
        EXPECT_EQ(std::vector<cvEnt>(temporaries.Entities().begin(), temporaries.Entities().end()),
                  (std::vector<cvEnt>{first, second}));
    }
    EXPECT_FALSE(vt::IsAlive(first));
    EXPECT_FALSE(vt::IsAlive(second));
}

TEST_F(AutoDeleteCvEntityTest, AfterClearNothingIsDeleted) {
    const cvBody kept = vt::MakeBlock(1, 1, 1);
    {
        AutoDeleteCvEntity temporaries;
        temporaries.Add(kept);
        // Clear forgets the list and leaves the entities alive, which is how a caller keeps a
        // result that was temporary until then.
        temporaries.Clear();
    }
    EXPECT_TRUE(vt::IsAlive(kept));
}

TEST_F(AutoDeleteCvEntityTest, BodiesOfADocumentGoThroughTheDocument) {
    ASSERT_TRUE(QzModeler::CreateEngineObject());
    {
        // The inner scope ends the part before DestroyEngineObject is called below.
        QzPart part;
        const cvBody body = vt::MakeBlock(1, 1, 1);
        ASSERT_TRUE(part.AddBody(body));
        // The body is taken from the part's own list, so the test does not depend on AddBody
        // keeping the tag it was given.
        const cvBody listed = part.AliveBodies().at(0);
        {
            AutoDeleteCvEntity temporaries(&part);
            temporaries.Add(listed);
        }
        // Given the part, the guard removes the body from the document's list as well as from the
        // kernel; deleting only the kernel body would leave a dead entry in the list.
        EXPECT_TRUE(part.ListedBodies().empty());
        EXPECT_FALSE(vt::IsAlive(listed));
    }
    QzModeler::DestroyEngineObject();
}

}  // namespace
