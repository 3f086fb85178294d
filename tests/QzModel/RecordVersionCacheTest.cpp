// The cache of record versions beside the mark deltas: it holds what fits its byte bound,
// lets the least recently used go first, and a version put again replaces the old entry.
#include "RecordVersionCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

qzmodel::RecordPtr MakeRecord() {
    return std::make_shared<const qzmodel::Record>();
}

TEST(RecordVersionCache, KeepsTheMostRecentlyUsedWithinItsBound) {
    qzmodel::RecordVersionCache cache;
    cache.SetCapacity(300);
    qzmodel::RecordPtr first = MakeRecord(), second = MakeRecord(), third = MakeRecord();
    cache.Put(10, 1, first, 100);
    cache.Put(10, 2, second, 100);  // another version of the same tag
    cache.Put(11, 1, third, 100);
    EXPECT_EQ(cache.Find(10, 1), first);
    EXPECT_EQ(cache.Find(10, 2), second);
    EXPECT_EQ(cache.Find(11, 2), nullptr);
    cache.Find(10, 1);  // now the most recent: (11, 1) is the oldest use
    cache.Put(12, 1, MakeRecord(), 150);
    EXPECT_EQ(cache.Find(11, 1), nullptr);
    EXPECT_EQ(cache.Find(10, 2), nullptr) << "enough went to fit the new entry";
    EXPECT_EQ(cache.Find(10, 1), first);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(RecordVersionCache, PuttingAVersionAgainReplacesItAndTooLargeEntriesAreNotKept) {
    qzmodel::RecordVersionCache cache;
    cache.SetCapacity(100);
    qzmodel::RecordPtr older = MakeRecord(), newer = MakeRecord();
    cache.Put(5, 1, older, 60);
    cache.Put(5, 1, newer, 60);  // replaces, so the bound still holds one entry of 60
    EXPECT_EQ(cache.Find(5, 1), newer);
    EXPECT_EQ(cache.size(), 1u);
    cache.Put(6, 1, MakeRecord(), 500);
    EXPECT_EQ(cache.Find(6, 1), nullptr);
    EXPECT_EQ(cache.size(), 0u) << "an entry larger than the bound pushes everything out";
    cache.SetCapacity(0);
    cache.Put(7, 1, MakeRecord(), 1);
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
