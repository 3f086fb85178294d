// The API lock: a thread takes it again as often as it likes, other threads wait until it has
// let go every time, and under contention no two threads are ever inside it at once and none
// is left asleep.
#include "ApiLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

bool FreeForAnotherThread(qzmodel::RecursiveApiLock& lock) {
    return std::async(std::launch::async,
                      [&] {
                          if (!lock.try_lock())
                              return false;
                          lock.unlock();
                          return true;
                      })
        .get();
}

TEST(ApiLockTest, AThreadTakesItAgainAndOthersWaitForItsLastRelease) {
    qzmodel::RecursiveApiLock lock;
    EXPECT_TRUE(FreeForAnotherThread(lock));
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    lock.lock();
    EXPECT_FALSE(FreeForAnotherThread(lock));
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(FreeForAnotherThread(lock)) << "still held once";
    lock.unlock();
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

// Threads that take the lock (and again inside it) in a tight loop: a plain counter sees every
// increment, nobody finds another thread inside, and every thread finishes.
TEST(ApiLockTest, ContendingThreadsNeverMeetInsideAndAllFinish) {
    qzmodel::RecursiveApiLock lock;
    constexpr int kThreads = 4, kRounds = 20000;
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> met{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<qzmodel::RecursiveApiLock> outer(lock);
                if (inside.fetch_add(1) != 0)
                    met = true;
                {
                    std::lock_guard<qzmodel::RecursiveApiLock> nested(lock);
                    ++counter;
                }
                inside.fetch_sub(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(met);
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

}  // namespace
