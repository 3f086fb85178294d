// Transactions over a real kernel partition: undo and redo move the document's partition to
// the transactions' marks, backward and forward, so bodies go and come back under their tags.
#include "TransactionFixture.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vt::CounterEntity;
using vt::TransactionSessionTest;

// Copies the kernel's array into a vector and frees the original, so callers own nothing. The `n >
// 0` guard keeps the copied range valid when no bodies come back. Callers compare the result with
// `==`, so order counts as well as content: bodies are expected in the order they were made.
std::vector<PK_BODY_t> BodiesOf(cvPartition partition) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    EXPECT_EQ(PK_PARTITION_ask_bodies(partition, &n, &bodies), PK_ERROR_no_errors);
    std::vector<PK_BODY_t> result(bodies, bodies + (n > 0 ? n : 0));
    PK_MEMORY_free(bodies);
    return result;
}

// The count is all that is wanted, but the kernel still hands over an array of marks that must be
// freed. The tests use it to check that the partition holds one mark for each transaction kept on
// the list.
int MarksOf(cvPartition partition) {
    int n = 0;
    PK_PMARK_t* marks = nullptr;
    EXPECT_EQ(PK_PARTITION_ask_pmarks(partition, &n, &marks), PK_ERROR_no_errors);
    PK_MEMORY_free(marks);
    return n;
}

// Run with the marks' deltas in the program's own delta store (the engine's configuration
// under the Parasolid modeller) and with the kernel keeping them itself (Corvid).
class TransactionKernelTest : public TransactionSessionTest,
                              public ::testing::WithParamInterface<bool> {
protected:
    // Starts from the base fixture's options and changes just the delta setting, so the two runs
    // of a test differ in nothing else: true selects `Engine`, false selects `Layer`.
    vt::KernelSessionOptions Options() const override {
        vt::KernelSessionOptions options = TransactionSessionTest::Options();
        options.deltas = GetParam() ? vt::Deltas::Engine : vt::Deltas::Layer;
        return options;
    }

    void SetUp() override {
        TransactionSessionTest::SetUp();
        // The definition is made after the base SetUp because it needs the session started there.
        // It has a single string field, which is why the label is written and read at field index
        // 0.
        label_ = vt::MakeAttdef("TransactionTestLabel", {PK_CLASS_body}, PK_ATTRIB_field_string_c);
    }

    // A body made in the document's partition, labelled with `text`.
    PK_BODY_t MakeBody(const char* text, double size = 10) {
        // The kernel puts a new body into the current partition, so the document's must be current
        // before the block is made. The returned object is held until the function ends, keeping
        // that in force for the attribute calls too.
        PartitionSwitch restore = Doc().Partition().MakeCurrent();
        // The three sizes differ, so the default passes 10, 20 and 30, and a size of 4 passes 4, 8
        // and 12.
        const PK_BODY_t body = vt::MakeBlock(size, 2 * size, 3 * size);
        PK_ATTRIB_t attrib = 0;
        EXPECT_EQ(PK_ATTRIB_create_empty(body, label_, &attrib), PK_ERROR_no_errors);
        EXPECT_EQ(PK_ATTRIB_set_string(attrib, 0, text), PK_ERROR_no_errors);
        return body;
    }

    std::string LabelOf(PK_BODY_t body) {
        PK_ATTRIB_t attrib = 0;
        if (PK_ENTITY_ask_first_attrib(body, label_, &attrib) != PK_ERROR_no_errors ||
            attrib == 0) {
            return "<none>";
        }
        char* text = nullptr;
        EXPECT_EQ(PK_ATTRIB_ask_string(attrib, 0, &text), PK_ERROR_no_errors);
        std::string result = text == nullptr ? "" : text;
        PK_MEMORY_free(text);
        return result;
    }

    // The transaction ends when `guard` is destroyed on return. A body tag of 0 leaves `succeeded`
    // false, so a failed creation is aborted and adds no step to the undo list.
    PK_BODY_t MakeBodyInTransaction(const char* name, const char* label, bool transparent = false) {
        QzAutoBeginEndTransaction guard(&Doc(), name, transparent);
        PK_BODY_t body = MakeBody(label);
        guard.succeeded = body != 0;
        return body;
    }

    PK_ATTDEF_t label_ = 0;
};

// Puts a kernel body and a program entity into the same transaction, to show that one undo or redo
// moves both sides together.
TEST_P(TransactionKernelTest, UndoRemovesTheSecondBodyAndRedoBringsItBackWithItsAttributes) {
    auto& doc = Doc();
    const PK_BODY_t block = MakeBodyInTransaction("Make Block", "first");
    CounterEntity* entity = nullptr;
    PK_BODY_t second = 0;
    {
        // The inner scope ends the transaction before the checks below; `succeeded` has to be set
        // before the closing brace or the work would be rolled back.
        QzAutoBeginEndTransaction guard(&doc, "Make Second");
        second = MakeBody("second", 4);
        entity = doc.Make(7);
        guard.succeeded = true;
    }
    ASSERT_NE(block, 0);
    ASSERT_NE(second, 0);
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{block, second}));

    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(vt::IsAlive(second));
    EXPECT_TRUE(vt::IsAlive(block));
    EXPECT_TRUE(entity->Undone());
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{block}));

    ASSERT_TRUE(doc.Redo());
    // The tag stored before the undo is used again here: redo revives the body under its old tag,
    // so tags held by callers become good again.
    EXPECT_TRUE(vt::IsAlive(second));
    EXPECT_EQ(LabelOf(second), "second");
    EXPECT_FALSE(entity->Undone());
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{block, second}));

    // Back past both, then forward again one step at a time.
    ASSERT_TRUE(doc.Undo());
    // The second undo reaches the state before "Make Block", where the partition was still empty.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(BodiesOf(doc.Partition().Tag()).empty());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{block}));
    EXPECT_EQ(LabelOf(block), "first");
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{block, second}));
    // Both transactions are back on the undo list, so there is nothing left to redo and the answer
    // is false.
    EXPECT_FALSE(doc.Redo());
}

TEST_P(TransactionKernelTest, FailedOperationRollsThePartitionBack) {
    auto& doc = Doc();
    const PK_BODY_t block = MakeBodyInTransaction("Make Block", "kept");
    // Declared outside the block so that the tag can still be tested after the transaction that
    // made the body is gone.
    PK_BODY_t lost = 0;
    // The guard lives inside the checked statement, so its destructor has already aborted the
    // transaction when the partition is compared. `succeeded` is left unset, which is what makes
    // the operation fail.
    EXPECT_PARTITION_UNCHANGED(doc.Partition().Tag(), {
        QzAutoBeginEndTransaction guard(&doc, "Failing");
        lost = MakeBody("lost");
    });
    EXPECT_FALSE(vt::IsAlive(lost));
    EXPECT_TRUE(vt::IsAlive(block));
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    EXPECT_EQ(MarksOf(doc.Partition().Tag()), 1);  // the aborted transaction's mark is gone
}

// B and C are transparent and hang on to A, so one undo takes back C, B and A and stops at the
// plain "Base"; one redo brings all three back.
TEST_P(TransactionKernelTest, TransparentTransactionsUndoAndRedoTogether) {
    auto& doc = Doc();
    const PK_BODY_t base = MakeBodyInTransaction("Base", "base");
    const PK_BODY_t a = MakeBodyInTransaction("A", "a");
    const PK_BODY_t b = MakeBodyInTransaction("B", "b", true);
    const PK_BODY_t c = MakeBodyInTransaction("C", "c", true);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{base}));
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{base, a, b, c}));
    EXPECT_EQ(LabelOf(c), "c");

    // A sketch-like run made transparent afterwards undoes as one step with its first one.
    doc.BeginTransaction("Sketch");
    // The id is read while the empty transaction is still open; it names the point after which the
    // later transactions are turned transparent.
    const int sketch = doc.RecentTransaction();
    doc.EndTransaction();
    const PK_BODY_t d = MakeBodyInTransaction("D", "d");
    const PK_BODY_t e = MakeBodyInTransaction("E", "e");
    doc.TransparentTransactionsAfter(sketch);
    // D and E became transparent, so this single undo runs back through both and through "Sketch".
    // Body c, made before it, must survive.
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(vt::IsAlive(d));
    EXPECT_FALSE(vt::IsAlive(e));
    EXPECT_TRUE(vt::IsAlive(c));
}

TEST_P(TransactionKernelTest, AbortRollsBackNewestFirstToTheFirstAbortedMark) {
    auto& doc = Doc();
    const PK_BODY_t base = MakeBodyInTransaction("Base", "base");
    const PK_BODY_t begin = MakeBodyInTransaction("Begin", "begin");
    const int first = doc.RecentTransaction();
    const PK_BODY_t x = MakeBodyInTransaction("X", "x");
    const PK_BODY_t y = MakeBodyInTransaction("Y", "y");

    // With `keepFirst` true the named transaction stays: Y and X are rolled back, and "Begin" with
    // its body remains.
    ASSERT_TRUE(doc.AbortTransactionsFrom(first, true));
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{base, begin}));
    EXPECT_FALSE(vt::IsAlive(x));
    EXPECT_FALSE(vt::IsAlive(y));
    // The same id with false now takes "Begin" too, leaving just the base body. Aborted work is
    // thrown away rather than offered for redo, hence the empty redo list checked below.
    ASSERT_TRUE(doc.AbortTransactionsFrom(first, false));
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{base}));
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);
}

TEST_P(TransactionKernelTest, TheHundredTransactionCapDropsTheOldestMark) {
    auto& doc = Doc();
    const PK_BODY_t first = MakeBodyInTransaction("Make", "first");
    const PK_BODY_t second = MakeBodyInTransaction("Make", "second");
    CounterEntity* entity = doc.MakeInTransaction("Counter");
    // Two bodies, the counter and these 98 edits make 101 transactions, one more than the cap, so
    // the oldest, which made `first`, falls off together with its mark.
    for (int i = 0; i < 98; ++i) {
        doc.SetInTransaction(entity, i + 1);
    }
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 100u);
    EXPECT_EQ(MarksOf(doc.Partition().Tag()), 100);

    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(doc.Undo()) << i;
    }
    // The 100 kept transactions are used up, so a further undo has nowhere to go.
    EXPECT_FALSE(doc.Undo());
    // The first body was made by the dropped transaction: it can no longer be undone.
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{first}));
    EXPECT_TRUE(entity->Undone());
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 100u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(doc.Redo()) << i;
    }
    EXPECT_EQ(BodiesOf(doc.Partition().Tag()), (std::vector<PK_BODY_t>{first, second}));
    EXPECT_EQ(LabelOf(second), "second");
    // The loop above wrote 1 to 98, so redoing everything must end at the last value written.
    EXPECT_EQ(entity->count.Value(), 98);
}

// Runs each test of the fixture twice, once per bool, and gives the runs readable names in place
// of an index.
INSTANTIATE_TEST_SUITE_P(DeltaStores, TransactionKernelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ProgramDeltaStore" : "KernelKeepsDeltas";
                         });

}  // namespace
