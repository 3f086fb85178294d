// The owning pointer wrapper and the stopwatch (no timing is asserted, only its bookkeeping).
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRTimer.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts destructions in an integer owned by the test, which must outlive the object. The virtual
// destructor lets a DerivedCounted be deleted through a Counted pointer.
struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

struct DerivedCounted : Counted {
    using Counted::Counted;
};

TEST(zRPtrWrapperTest, OwnsExactlyOnce) {
    int deaths = 0;
    {
        zRPtrWrapper<Counted*> empty;
        EXPECT_TRUE(empty.IsNull());
        EXPECT_FALSE(empty);
        zRPtrWrapper<Counted*> owner(new Counted(&deaths));
        EXPECT_TRUE(owner);
        zRPtrWrapper<Counted*> moved(std::move(owner));
        EXPECT_TRUE(owner.IsNull());
        EXPECT_EQ(moved->deaths, &deaths);
        // Reset deletes the first object before the scope ends, which takes the count to 1.
        moved.Reset(new Counted(&deaths));
        EXPECT_EQ(deaths, 1);
        moved.Reset(moved.Get());  // resetting to the same object keeps it
        EXPECT_EQ(deaths, 1);
        // The target was null, so the move deletes nothing; the second object dies with empty at
        // the end of the scope, making 2.
        empty = std::move(moved);
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);

    Counted* released = nullptr;
    {
        zRPtrWrapper<Counted*> owner(new Counted(&deaths));
        // Release gives ownership back to the caller. The wrapper's end then deletes nothing, and
        // the explicit delete below is needed.
        released = owner.Release();
        EXPECT_TRUE(owner.IsNull());
    }
    EXPECT_EQ(deaths, 2);
    delete released;
    EXPECT_EQ(deaths, 3);

    {
        // Ownership passes from the derived wrapper to the base one. Were both to delete the
        // object, the count would be 5.
        zRPtrWrapper<Counted*> base = zRPtrWrapper<DerivedCounted*>(new DerivedCounted(&deaths));
        EXPECT_TRUE(base);
    }
    EXPECT_EQ(deaths, 4);
}

TEST(zRTimerTest, IntervalsAddUp) {
    zRTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    // Stopping a timer that was never started gives 0.
    EXPECT_EQ(timer.Stop(), 0.0);
    EXPECT_EQ(timer.ElapsedSeconds(), 0.0);
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    const double first = timer.Stop();
    EXPECT_GE(first, 0.0);
    EXPECT_EQ(timer.ElapsedSeconds(), first);
    zRTimer running(true);
    EXPECT_TRUE(running.IsRunning());
    running.Start();
    const double second = running.Stop();
    timer.Start();
    const double third = timer.Stop();
    // The total adds up both finished intervals, while ElapsedSeconds gave the single interval
    // after the first stop.
    EXPECT_DOUBLE_EQ(timer.TotalSeconds(), first + third);
    EXPECT_GE(second, 0.0);
    timer.Reset();
    EXPECT_EQ(timer.TotalSeconds(), 0.0);
}

}  // namespace
