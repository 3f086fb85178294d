// The lock every PK function holds while it runs: recursive, since callbacks and the layer's own
// helpers call PK functions again. Taking it throws only what a library mutex would (a system
// error of a contended wait); a waiting thread sleeps.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qzmodel {

// A recursive lock whose uncontended path is one compare-and-swap to take it and a plain store
// to give it back, inline: a query's whole cost is a few tens of nanoseconds, and a library
// mutex's calls, kind dispatch and locked release were a third of it. Only the owning thread
// writes owner_ with its own id, so a thread that reads its own id there holds the lock.
//
// A waiting thread sleeps on a condition variable. The release is a plain store followed by a
// look at the count of sleepers, which the processor may order before the store: a sleeper can
// then miss its wake-up, so sleeps are short and retried (a missed wake-up costs at most one
// sleep, and only when threads contend).
class RecursiveApiLock {
public:
    void lock() {
        const std::thread::id self = std::this_thread::get_id();
        if (Reenter(self))
            return;
        if (!TryTake())
            Wait();
        Own(self);
    }
    bool try_lock() {
        const std::thread::id self = std::this_thread::get_id();
        if (Reenter(self))
            return true;
        if (!TryTake())
            return false;
        Own(self);
        return true;
    }
    void unlock() {
        if (--depth_ > 0)
            return;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        held_.store(false, std::memory_order_release);
        if (sleepers_.load(std::memory_order_relaxed) != 0)
            WakeOne();
    }

private:
    bool Reenter(std::thread::id self) {
        if (owner_.load(std::memory_order_relaxed) != self)
            return false;
        ++depth_;
        return true;
    }
    bool TryTake() {
        bool free = false;
        return held_.compare_exchange_strong(free, true, std::memory_order_acquire,
                                             std::memory_order_relaxed);
    }
    void Own(std::thread::id self) {
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(sleeping_);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        while (!TryTake())
            wake_.wait_for(guard, std::chrono::milliseconds(1));
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
    void WakeOne() {
        std::lock_guard<std::mutex> guard(sleeping_);
        wake_.notify_one();
    }

    std::atomic<bool> held_{false};
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // written by the owner only
    std::atomic<int> sleepers_{0};
    std::mutex sleeping_;
    std::condition_variable wake_;
};

}  // namespace qzmodel
