// The in-memory delta store: slots and their growth, blocks, reading back, the state rules
// and the memory callbacks; and a session's marks going back and forth through the store.
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "kernel/QzDeltaStore.h"
#include "kernel/QzKernelErrors.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

namespace Store = QzDeltaStore;
using vt::KernelSessionTest;

// The i / 251 term keeps the blocks from looking alike: i * 7 alone repeats every 256 bytes, so
// each block of 1024 would hold the same bytes. With it, byte 0 is 0 but byte 1024 is 4, and a
// mixed-up block shows.
std::vector<char> Pattern(int count) {
    std::vector<char> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Takes a delta through open, write and close, which leaves it ready for OpenForRead. The caller
// has to delete it, or its slot stays taken for the tests that follow.
PK_DELTA_t WrittenDelta(const std::vector<char>& bytes) {
    PK_DELTA_t index = 0;
    EXPECT_EQ(Store::OpenForWrite(42, &index), PK_ERROR_no_errors);
    EXPECT_EQ(Store::Write(index, static_cast<int>(bytes.size()), bytes.data()),
              PK_ERROR_no_errors);
    EXPECT_EQ(Store::Close(index), PK_ERROR_no_errors);
    return index;
}

TEST(DeltaStoreTest, EleventhDeltaDoublesTheTableAndTakesIndexEleven) {
    Store::AllocateSlotTable();
    // Needs a table that nothing earlier in the process has made grow, because it never shrinks
    // again.
    ASSERT_EQ(Store::SlotCount(), 10);
    std::vector<PK_DELTA_t> indexes;
    for (int i = 0; i < 11; ++i) {
        PK_DELTA_t index = -1;
        ASSERT_EQ(Store::OpenForWrite(i, &index), PK_ERROR_no_errors);
        indexes.push_back(index);
    }
    EXPECT_EQ(Store::SlotCount(), 20);
    std::vector<PK_DELTA_t> expected(11);
    // Indexes start at 1, not 0, so eleven deltas in an otherwise empty table must get 1 to 11.
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(indexes, expected);
    for (PK_DELTA_t index : indexes) {
        // Closing comes first because Delete refuses a delta that is still open. Emptying the
        // slots matters to later tests, which share this table.
        Store::Close(index);
        EXPECT_EQ(Store::Delete(index), PK_ERROR_no_errors);
    }
    Store::AllocateSlotTable();  // the table is made once and never shrinks
    EXPECT_EQ(Store::SlotCount(), 20);
}

TEST(DeltaStoreTest, BytesFillBlocksInOrderAndReadBackUpToTheirEnd) {
    // Chosen to fill two blocks of 1024 bytes and part of a third: 2500 - 2048 = 452.
    const std::vector<char> bytes = Pattern(2500);
    const PK_DELTA_t index = WrittenDelta(bytes);
    ASSERT_EQ(Store::BlockCount(index), 3);
    EXPECT_EQ(Store::BlockUsed(index, 0), 1024);
    EXPECT_EQ(Store::BlockUsed(index, 1), 1024);
    EXPECT_EQ(Store::BlockUsed(index, 2), 452);

    ASSERT_EQ(Store::OpenForRead(index), PK_ERROR_no_errors);
    std::vector<char> back(2500);
    // Pieces that cross the block ends, and a skipped piece that is not copied.
    ASSERT_EQ(Store::Read(index, 1000, back.data()), PK_ERROR_no_errors);
    // A null target moves the read position on without copying. The pieces cover bytes 0 to 999,
    // 1000 to 1099 and 1100 to 2499; the second crosses the block end at 1024 and the third the
    // one at 2048.
    ASSERT_EQ(Store::Read(index, 100, nullptr), PK_ERROR_no_errors);
    ASSERT_EQ(Store::Read(index, 1400, back.data() + 1100), PK_ERROR_no_errors);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 1000, bytes.begin()));
    EXPECT_TRUE(std::equal(back.begin() + 1100, back.end(), bytes.begin() + 1100));

    // Past the stored bytes: refused, also inside the last block.
    char extra = 0;
    // All 2500 bytes have been read by now. The last block still has room for 572 more, so the
    // limit must be the bytes used and not the block's size.
    EXPECT_EQ(Store::Read(index, 1, &extra), Store::kReadPastEnd);
    Store::Close(index);
    ASSERT_EQ(Store::OpenForRead(index), PK_ERROR_no_errors);
    // One byte more than three full blocks can hold, 3 * 1024 + 1, asked for in a single read from
    // a newly opened delta.
    EXPECT_EQ(Store::Read(index, 3073, back.data()), Store::kReadPastEnd);
    Store::Close(index);
    Store::Delete(index);
}

TEST(DeltaStoreTest, StateRulesAndSlotReuse) {
    // The steps below build on each other: every refused call must leave the state alone, or the
    // next expectation would fail for the wrong reason.
    const PK_DELTA_t index = WrittenDelta(Pattern(10));
    ASSERT_EQ(Store::OpenForRead(index), PK_ERROR_no_errors);
    EXPECT_EQ(Store::OpenForRead(index), Store::kBadDelta);    // twice without a close
    EXPECT_EQ(Store::Write(index, 1, "x"), Store::kBadDelta);  // opened for reading
    EXPECT_EQ(Store::Delete(index), Store::kBadDelta);         // still open
    EXPECT_EQ(Store::Close(index), PK_ERROR_no_errors);
    EXPECT_EQ(Store::Close(index), Store::kBadDelta);             // not open
    EXPECT_EQ(Store::Write(index, 1, "x"), Store::kBadDelta);     // read once, never written again
    EXPECT_EQ(Store::Read(index, 1, nullptr), Store::kBadDelta);  // not open
    EXPECT_EQ(Store::Delete(index), PK_ERROR_no_errors);
    EXPECT_EQ(Store::Delete(index), Store::kBadDelta);  // an empty slot

    PK_DELTA_t next = 0;
    ASSERT_EQ(Store::OpenForWrite(7, &next), PK_ERROR_no_errors);
    // Deleting emptied the slot, and the next open has to take it again before any later one.
    EXPECT_EQ(next, index);
    EXPECT_EQ(Store::Read(next, 1, nullptr), Store::kBadDelta);  // open for writing, not reading
    Store::Close(next);
    Store::Delete(next);
}

TEST(DeltaStoreTest, IndexesOutsideTheTableAreRefusedByEveryCallback) {
    // Makes sure the table exists, so SlotCount is meaningful when this test runs on its own.
    Store::AllocateSlotTable();
    char byte = 0;
    // Valid indexes run from 1 to SlotCount, so these lie just below and just above that range,
    // plus a negative one.
    for (PK_DELTA_t index : {0, -1, Store::SlotCount() + 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Store::OpenForRead(index), Store::kBadDelta);
        EXPECT_EQ(Store::Close(index), Store::kBadDelta);
        EXPECT_EQ(Store::Write(index, 1, &byte), Store::kBadDelta);
        EXPECT_EQ(Store::Read(index, 1, &byte), Store::kBadDelta);
        EXPECT_EQ(Store::Delete(index), Store::kBadDelta);
    }
}

TEST(KernelMemoryTest, AllocatesAndFreesAndRefusesNegativeSizes) {
    // A size of 0 must give a usable pointer too, which is then freed like the others.
    for (int size : {0, 1, 4096}) {
        SCOPED_TRACE(size);
        void* pointer = nullptr;
        // Preset to a value that is neither success nor the memory error, so the 0 below must have
        // been written by the call.
        int ifail = -7;
        KernelMemoryAllocate(&size, &pointer, &ifail);
        EXPECT_EQ(ifail, 0);
        ASSERT_NE(pointer, nullptr);
        KernelMemoryFree(&size, &pointer, &ifail);
        EXPECT_EQ(ifail, 0);
    }
    int negative = -1;
    // A non-null marker that is never followed; it shows that a refused allocation sets the
    // pointer to null.
    void* pointer = reinterpret_cast<void*>(1);
    int ifail = 0;
    KernelMemoryAllocate(&negative, &pointer, &ifail);
    EXPECT_EQ(ifail, PK_ifail_memory);
    EXPECT_EQ(pointer, nullptr);
}

TEST_F(KernelSessionTest, MarksGoBackAndForthThroughTheStore) {
    // Without roll-forward the kernel could go back to the empty mark but not forward again to the
    // one with the body.
    PK_SESSION_set_roll_forward(PK_LOGICAL_true);
    // Counted before any mark is made, as the store may already hold deltas from the session; the
    // final check compares with this number.
    const int deltasBefore = Store::DeltasInUse();
    PK_PMARK_t empty = 0, withBody = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &empty), PK_ERROR_no_errors);
    const cvBody body = vt::MakeBlock(2, 2, 2);
    ASSERT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), "31,7"));
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &withBody), PK_ERROR_no_errors);
    EXPECT_GT(Store::DeltasInUse(), deltasBefore);

    // The second round shows that a stored delta can be used again after it has been read. The
    // same body tag must come back with its attribute each time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(PK_PMARK_goto(empty, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
        EXPECT_FALSE(vt::IsAlive(body));
        ASSERT_EQ(PK_PMARK_goto(withBody, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
        EXPECT_TRUE(vt::IsAlive(body));
        EXPECT_EQ(GetBodyIdAttribute(body), "31,7");
    }
    pkMemory<PK_PMARK_t> deleted;
    PK_PMARK_t marks[] = {empty, withBody};
    ASSERT_EQ(PK_PMARK_delete(2, marks, deleted.CountOut(), deleted.DataOut()), PK_ERROR_no_errors);
    // The kernel may keep the newest delta as the base of the next mark; a stop releases all.
    PK_SESSION_stop();
    EXPECT_EQ(Store::DeltasInUse(), deltasBefore);
    // Started again because the fixture's own teardown still follows and expects a running
    // session.
    PK_SESSION_start_o_t options;
    PK_SESSION_start(&options);
}

}  // namespace
