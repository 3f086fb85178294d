// Transactions of a document: undo and redo with transparent chains, the 100-transaction cap,
// aborts, the request guard, the name lists, and undo and redo that cannot be applied.
#include "TransactionFixture.h"
#include "support/NothingChanged.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vt::CounterEntity;
using vt::Tracked;
using vt::TransactionSessionTest;
using Strings = std::vector<std::string>;

using TransactionDocTest = TransactionSessionTest;

// Deletes the document's mark at `index` behind its transactions' backs, after checking that
// the partition holds `count` marks; false when it does not or the kernel refuses.
::testing::AssertionResult DeleteNthMark(const QzTransactionDoc& doc, int index, int count) {
    // The wanted mark is read out before the array is freed, and an index past the end is never
    // dereferenced. Checking the count before deleting means a wrong assumption about the marks
    // fails the test rather than removing some other transaction's mark.
    PK_PMARK_t* marks = nullptr;
    int n = 0;
    if (PK_PARTITION_ask_pmarks(doc.Partition().Tag(), &n, &marks) != PK_ERROR_no_errors) {
        return ::testing::AssertionFailure() << "the marks cannot be asked";
    }
    const PK_PMARK_t mark = index < n ? marks[index] : 0;
    PK_MEMORY_free(marks);
    if (n != count) {
        return ::testing::AssertionFailure() << n << " marks, not " << count;
    }
    if (PK_PMARK_delete(1, &mark, nullptr, nullptr) != PK_ERROR_no_errors) {
        return ::testing::AssertionFailure() << "the kernel kept the mark";
    }
    return ::testing::AssertionSuccess();
}

// A fresh document already has a partition of the light type and can become the active one, which
// also makes its partition the session's current one. With no transactions, the recent id is 0 and
// undo and redo answer false.
TEST_F(TransactionDocTest, NewDocumentOwnsALightPartitionAndNoTransactions) {
    auto& doc = Doc();
    EXPECT_TRUE(doc.IsKindOf(QzEntityType_TransactionDoc));
    EXPECT_FALSE(doc.IsKindOf(QzEntityType_TransactionalEntity));
    ASSERT_FALSE(doc.Partition().IsNull());
    int type = 0;
    ASSERT_EQ(PK_PARTITION_ask_type(doc.Partition().Tag(), &type), PK_ERROR_no_errors);
    EXPECT_EQ(type, PK_PARTITION_type_light_c);
    EXPECT_TRUE(doc.SetAsActiveDoc());
    cvPartition current = 0;
    PK_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, doc.Partition().Tag());

    EXPECT_EQ(doc.RecentTransaction(), 0);
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.Redo());
    EXPECT_FALSE(doc.InUndoRedo());
}

TEST_F(TransactionDocTest, DestroyingTheDocumentDeletesItsPartitionFromTheDummyOne) {
    auto& doc = Doc();
    // The tag is copied first, since the document that could supply it is gone after the reset.
    const cvPartition partition = doc.Partition().Tag();
    doc.MakeInTransaction("Make");
    // Makes the document's own partition current, the harder case for deletion: destroying the
    // document must leave the session on the dummy partition and not on a deleted one.
    ASSERT_TRUE(doc.SetAsActiveDoc());
    document.reset();
    PK_LOGICAL_t isPartition = PK_LOGICAL_true;
    ASSERT_EQ(PK_PARTITION_is(partition, &isPartition), PK_ERROR_no_errors);
    EXPECT_EQ(isPartition, PK_LOGICAL_false);
    cvPartition current = 0;
    PK_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, QzEnginePartitions::DummyPartition());
}

// Undo goes to the value from before the transaction and redo to the last one set in it. Here that
// is 3 and 7; the intermediate 5 is never seen again.
TEST_F(TransactionDocTest, UndoRestoresTheValueFromBeforeTheTransactionAndRedoTheLastOne) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Make", 3);
    doc.BeginTransaction("Edit");
    for (int value : {5, 7}) {
        entity->count.SetValue(value);
    }
    // Two edits of one entity share one entry, because the value to go back to is saved at the
    // first of them.
    ASSERT_EQ(doc.OpenTransaction()->NumberOfEntries(), 1);
    doc.EndTransaction();

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(entity->count.Value(), 3);
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 1u);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(entity->count.Value(), 7);

    // Undoing the insertion too flags the entity and leaves its values; redo brings it back.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(entity->Undone());
    // The first undo already took the count from 7 back to 3. Undoing the insertion just sets the
    // flag, so 3 is still there when redo clears it.
    EXPECT_EQ(entity->count.Value(), 3);
    EXPECT_FALSE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_FALSE(entity->Undone());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(entity->count.Value(), 7);
    EXPECT_FALSE(doc.Redo());
}

// Four transactions are made: "Base", "A", and the transparent "B" and "C". Undo walks back over C
// and B to the plain A, taking the count from 30 to 1 and leaving one transaction; redo replays
// the three together.
TEST_F(TransactionDocTest, TransparentChainUndoesAndRedoesWithThePlainTransactionBeforeIt) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 1);
    doc.SetInTransaction(entity, 10, "A");
    // Ids are handed out consecutively, so B and C are expected to get this id plus 1 and plus 2.
    const int idA = doc.RecentTransaction();
    doc.SetInTransaction(entity, 20, "B", true);
    doc.SetInTransaction(entity, 30, "C", true);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(entity->count.Value(), 1);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    // Redo names come oldest first, in the order they will be redone. A name is followed by an
    // underscore and the id, and a transparent transaction has an underscore in front as well.
    EXPECT_EQ(doc.RedoTransNames(),
              (Strings{"A_" + std::to_string(idA), "_B_" + std::to_string(idA + 1),
                       "_C_" + std::to_string(idA + 2)}));

    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(entity->count.Value(), 30);
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 4u);
}

// A redo takes a plain transaction and the transparent ones following it. B is plain, so the redo
// of A ends at count 1 and B stays on the redo list.
TEST_F(TransactionDocTest, RedoStopsBeforeTheSecondPlainTransaction) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 0);
    doc.SetInTransaction(entity, 1, "A");
    doc.SetInTransaction(entity, 2, "B");
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(entity->count.Value(), 0);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(entity->count.Value(), 1);
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 1u);
}

TEST_F(TransactionDocTest, NewWorkEndsTheRedoHistory) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 0);
    doc.SetInTransaction(entity, 1, "A");
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(doc.NumberOfRedoTransactions(), 1u);
    // Beginning a transaction is enough to drop the redo list; nothing has to be recorded in it
    // first.
    doc.BeginTransaction("New");
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);
    EXPECT_FALSE(doc.Redo());
}

// The open transaction is closed by the undo and counts as the step undone, even with no entries.
// "Base" is therefore untouched and its entity not flagged.
TEST_F(TransactionDocTest, UndoClosesAnOpenEmptyTransactionAndUndoesJustThat) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 4);
    doc.BeginTransaction("Empty");
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(entity->Undone());
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    ASSERT_EQ(doc.RedoTransNames().size(), 1u);
    // `rfind(prefix, 0) == 0` is a starts-with test; the id after the underscore is left out, as
    // it depends on how many were drawn before.
    EXPECT_EQ(doc.RedoTransNames()[0].rfind("Empty_", 0), 0u);
}

// Follows one deleted entity through the cap. As long as its deletion can be undone the object has
// to stay in memory; when the transaction holding the deletion is pushed out, the object is
// destroyed.
TEST_F(TransactionDocTest, ListsKeepAHundredTransactionsAndTheDroppedOneMakesItsDeletionFinal) {
    auto& doc = Doc();
    CounterEntity* doomed = doc.MakeInTransaction("Make");
    Tracked tracked(doomed);
    doc.BeginTransaction("Delete");
    ASSERT_TRUE(doc.LogDelete(doomed));
    doc.EndTransaction();
    EXPECT_TRUE(tracked.Live());

    CounterEntity* entity = doc.MakeInTransaction("Counter");
    // "Make", "Delete" and "Counter" plus 97 edits fill the list to exactly 100, so nothing has
    // been pushed out yet.
    for (int i = 0; i < 97; ++i) {
        doc.SetInTransaction(entity, i);
    }
    ASSERT_EQ(doc.NumberOfUndoTransactions(), 100u);
    EXPECT_TRUE(tracked.Live());
    doc.SetInTransaction(entity, 1000);  // the 101st pushes out "Make"
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 100u);
    EXPECT_EQ(doc.UndoTransNames().front().rfind("Delete_", 0), 0u);
    // Dropping the insertion does not end the object: the deletion is still on the list, and
    // undoing it would need the object.
    EXPECT_TRUE(tracked.Live());
    doc.SetInTransaction(entity, 1001);  // and the 102nd "Delete", whose deletion is now final
    EXPECT_EQ(doc.UndoTransNames().front().rfind("Counter_", 0), 0u);
    EXPECT_FALSE(tracked.Live());

    // The list now holds "Counter" and 99 edits, the 97 from the loop and the two after it, so the
    // hundredth undo takes back the insertion of the counter.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(doc.Undo()) << i;
    }
    EXPECT_FALSE(doc.Undo());
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 100u);
    EXPECT_TRUE(entity->Undone());
}

// The two counts are of plain transactions, the first on the undo side and the second on the redo
// side. Transparent ones are left out, since they are not steps of their own.
TEST_F(TransactionDocTest, RecentTransactionAndItsCounts) {
    auto& doc = Doc();
    int counts[2] = {-1, -1};
    // The counts start at -1 so that the zeros prove the call wrote them even with no transactions
    // at all.
    EXPECT_EQ(doc.RecentTransaction(counts), 0);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 0);

    CounterEntity* entity = doc.MakeInTransaction("One");
    doc.SetInTransaction(entity, 1, "Two");
    doc.SetInTransaction(entity, 2, "Three", true);
    const int newest = doc.RecentTransaction(counts);
    EXPECT_GT(newest, 0);
    // Three transactions exist but "Three" is transparent, so just "One" and "Two" are counted.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 0);

    doc.BeginTransaction("Open");
    // An open transaction is already the recent one, and a null pointer may be passed when the
    // counts are not wanted.
    EXPECT_EQ(doc.RecentTransaction(nullptr), newest + 1);
    doc.EndTransaction();
    ASSERT_TRUE(doc.Undo());
    // After the undo the answer falls back to the newest transaction still on the undo list;
    // "Open" now appears as the single plain one on the redo side.
    EXPECT_EQ(doc.RecentTransaction(counts), newest);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
}

// A table of cases for what happens to the named transaction and to those after it. The named one
// is removed when it is both newest and empty, otherwise it stays plain; later ones become
// transparent. An unknown id changes nothing.
TEST_F(TransactionDocTest, TransparentTransactionsAfter) {
    struct Case {
        const char* name;
        bool sketchHasEntries;  // the transaction named by the id
        bool workAfter;         // transactions after it
        bool namedById;         // false: an id that is not on the list
        Strings expected;       // "*" marks a transparent transaction
    };
    const Case cases[] = {
        {"newest and empty: removed", false, false, true, {"Base"}},
        {"newest, not empty: kept", true, false, true, {"Base", "Sketch"}},
        {"work after: made transparent", false, true, true, {"Base", "Sketch", "*Line", "*Arc"}},
        {"unknown id: nothing", true, true, false, {"Base", "Sketch", "Line", "Arc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a new document, so its list starts with "Base" and holds nothing
        // from the case before.
        document.reset();
        auto& doc = Doc();
        CounterEntity* entity = doc.MakeInTransaction("Base");
        doc.BeginTransaction("Sketch");
        if (c.sketchHasEntries) {
            entity->count.SetValue(1);
        }
        // Read before the transaction is ended, so the id is that of "Sketch" whether or not the
        // transaction has entries.
        const int sketch = doc.RecentTransaction();
        doc.EndTransaction();
        if (c.workAfter) {
            doc.SetInTransaction(entity, 2, "Line");
            doc.SetInTransaction(entity, 3, "Arc");
        }
        // Adding 1000 gives an id well above those drawn in the case, so it cannot match a
        // transaction on the list.
        doc.TransparentTransactionsAfter(c.namedById ? sketch : sketch + 1000);
        Strings got;
        for (const std::string& text : doc.UndoTransNames()) {
            const bool transparent = text[0] == '_';
            // Cuts the id off the end and the transparency mark off the front. For "_Line_12" the
            // last underscore is at 5, so 4 characters from position 1 give "Line"; for "Base_3"
            // it is 4 characters from position 0.
            const std::string name =
                text.substr(transparent ? 1 : 0, text.rfind('_') - (transparent ? 1 : 0));
            got.push_back((transparent ? "*" : "") + name);
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Id 0 names no transaction, so "Base" is made transparent along with "A" and no plain transaction
// is left to count.
TEST_F(TransactionDocTest, TransparentAfterAnIdBelowOneCoversEveryTransaction) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base");
    doc.SetInTransaction(entity, 1, "A");
    doc.TransparentTransactionsAfter(0);
    int counts[2];
    doc.RecentTransaction(counts);
    EXPECT_EQ(counts[0], 0);
}

// The order of the rollback matters because the edits saved different values. The last "Line"
// saved 2, the earlier one 1 and "Sketch" 0; going newest first ends at 1 when "Sketch" is kept,
// while the opposite order would end at 2.
TEST_F(TransactionDocTest, AbortFromAnIdRollsBackNewestFirstAndKeepFirstSparesIt) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 0);
    doc.SetInTransaction(entity, 1, "Sketch");
    const int sketch = doc.RecentTransaction();
    doc.SetInTransaction(entity, 2, "Line");
    CounterEntity* made = doc.MakeInTransaction("Arc");
    doc.SetInTransaction(entity, 3, "Line");

    ASSERT_TRUE(doc.AbortTransactionsFrom(sketch, true));
    EXPECT_EQ(entity->count.Value(), 1);
    EXPECT_TRUE(made->Undone());
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 2u);
    // Aborted transactions do not move to the redo list, unlike undone ones.
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);

    // An id that is not found is no failure: the call answers true and leaves the list as it was.
    ASSERT_TRUE(doc.AbortTransactionsFrom(sketch + 1000, false));  // not on the list
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 2u);
    ASSERT_TRUE(doc.AbortTransactionsFrom(sketch, false));
    EXPECT_EQ(entity->count.Value(), 0);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    ASSERT_TRUE(doc.AbortTransactionsFrom(0, true));  // below 1 with keepFirst: the oldest stays
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    // Without `keepFirst` an id below 1 clears the whole list, including the insertion, so the
    // entity ends up flagged as undone.
    ASSERT_TRUE(doc.AbortTransactionsFrom(0, false));
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 0u);
    EXPECT_TRUE(entity->Undone());
}

// The guard opens a transaction when constructed and settles it when destroyed. `succeeded` starts
// false, so leaving the scope without setting it, as an early return would, aborts the work.
TEST_F(TransactionDocTest, GuardKeepsASucceededOperationAndAbortsAFailedOne) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 1);
    CounterEntity* made = nullptr;
    {
        QzAutoBeginEndTransaction guard(&doc, "Failing");
        // The transaction is open as soon as the guard exists, and the guard carries its id.
        EXPECT_EQ(guard.transactionId, doc.RecentTransaction());
        entity->count.SetValue(2);
        made = doc.Make();
    }
    EXPECT_EQ(entity->count.Value(), 1);
    EXPECT_TRUE(made->Undone());
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    EXPECT_EQ(doc.OpenTransaction(), nullptr);

    {
        QzAutoBeginEndTransaction guard(&doc, "Working");
        entity->count.SetValue(5);
        guard.succeeded = true;
    }
    EXPECT_EQ(entity->count.Value(), 5);
    ASSERT_EQ(doc.NumberOfUndoTransactions(), 2u);
    EXPECT_EQ(doc.UndoTransNames().back().rfind("Working_", 0), 0u);

    {
        // The last argument false tells the guard not to end the transaction, so it is still open
        // after the scope closes.
        QzAutoBeginEndTransaction guard(&doc, "Left open", false, false);
        entity->count.SetValue(6);
    }
    EXPECT_NE(doc.OpenTransaction(), nullptr);
    // A null document is allowed: no transaction is begun and the id stays 0.
    QzAutoBeginEndTransaction nothing(nullptr, "No document");
    EXPECT_EQ(nothing.transactionId, 0);
}

TEST_F(TransactionDocTest, NameLists) {
    auto& doc = Doc();
    // Passes explicit ids, so the expected names below can be written out in full rather than
    // built from drawn ids.
    doc._BeginTransaction("Make Extrusion", 12, false, true);
    doc.Make();
    // Begun while "Make Extrusion" is still open. That one is not lost or merged: it stays on the
    // list as a transaction of its own.
    doc._BeginTransaction("Edit Sketch", 13, true, true);
    doc._EndTransaction(1, false);
    // A null name is listed as "<empty>". This transaction is never ended here, so the list is
    // seen to include the open one.
    doc._BeginTransaction(nullptr, 14, false, true);
    EXPECT_EQ(doc.UndoTransNames(),
              (Strings{"Make Extrusion_12", "_Edit Sketch_13", "<empty>_14"}));
    EXPECT_TRUE(doc.RedoTransNames().empty());

    ASSERT_TRUE(doc.Undo());  // the open one, empty
    ASSERT_TRUE(doc.Undo());  // the transparent one together with the plain one before it
    EXPECT_TRUE(doc.UndoTransNames().empty());
    EXPECT_EQ(doc.RedoTransNames(),
              (Strings{"Make Extrusion_12", "_Edit Sketch_13", "<empty>_14"}));
}

// The second argument of `_EndTransaction` discards a transaction that has no entries and leaves
// one with entries alone. The first argument being 0 drops the transaction whatever the second one
// says.
TEST_F(TransactionDocTest, EndingWithDiscardEmptyDropsAnEmptyTransaction) {
    auto& doc = Doc();
    doc.BeginTransaction("Nothing");
    doc._EndTransaction(1, true);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 0u);
    doc.BeginTransaction("Something");
    doc.Make();
    doc._EndTransaction(1, true);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
    doc.BeginTransaction("Dropped");
    // The transaction is empty, but discarding empties is switched off in this call, so it is the
    // 0 that removes it.
    doc._EndTransaction(0, false);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
}

// Covers the refusals in order: a null entity, no open transaction, and an entity that is a copy.
// A refused deletion must not leave the entity flagged as undone.
TEST_F(TransactionDocTest, LoggingNeedsALiveEntityAndAnOpenTransaction) {
    auto& doc = Doc();
    EXPECT_FALSE(doc.LogInsert(nullptr));
    CounterEntity loose;
    EXPECT_FALSE(doc.LogInsert(&loose));  // no open transaction: the owner is set, nothing more
    EXPECT_EQ(loose.OwnerDoc(), &doc);
    EXPECT_FALSE(doc.LogDelete(&loose));
    EXPECT_FALSE(loose.Undone());

    CounterEntity copy(loose);  // a copy is never registered
    doc.BeginTransaction("T");
    EXPECT_FALSE(doc.LogInsert(&copy));
    // With a transaction open the same deletion is recorded. The earlier insertion left no entry,
    // so this is a real deletion entry until the insertion below cancels it.
    EXPECT_TRUE(doc.LogDelete(&loose));
    EXPECT_TRUE(loose.Undone());
    EXPECT_TRUE(doc.LogInsert(&loose));  // deletion and insertion cancel out
    EXPECT_FALSE(loose.Undone());
    EXPECT_TRUE(doc.OpenTransaction()->Empty());
}

// ---------------------------------------------------------------- failures

// A value whose assignment throws while `failing` is set: a paste of it fails half-way.
struct Brittle {
    int value = 0;
    // Static, so one switch covers the live values and the saved ones alike. A test must clear it
    // again, or assignments in later steps and tests would throw too.
    static inline bool failing = false;
    Brittle() = default;
    explicit Brittle(int v) : value(v) {}
    Brittle(const Brittle&) = default;
    // Throws before touching `value`, so a refused assignment leaves the old value whole. Copy
    // construction never throws; the failure strikes where a value is assigned into an existing
    // one.
    Brittle& operator=(const Brittle& other) {
        if (failing) {
            throw std::runtime_error("refused");
        }
        value = other.value;
        return *this;
    }
};

// Adds a property that can refuse its paste next to the inherited ones that cannot, so one entity
// can be caught half restored.
class BrittleEntity : public CounterEntity {
public:
    QzSimpleProperty<Brittle> brittle{this, Brittle(0)};
};

// A value whose assignment runs `hook`: code that runs while undo or redo pastes it back.
struct Hooked {
    int value = 0;
    // Static and therefore longer lived than a test's locals. A test that captures by reference
    // has to reset it before those locals go.
    static inline std::function<void()> hook;
    Hooked() = default;
    explicit Hooked(int v) : value(v) {}
    Hooked(const Hooked&) = default;
    // The hook runs after the value is in place. It is tested first because setting the property
    // also assigns, at times when no hook is installed, and calling an empty `std::function`
    // throws.
    Hooked& operator=(const Hooked& other) {
        value = other.value;
        if (hook) {
            hook();
        }
        return *this;
    }
};

class HookedEntity : public CounterEntity {
public:
    QzSimpleProperty<Hooked> hooked{this, Hooked(0)};
};

// Calls undo and redo from inside a running undo or redo, through the hook that runs during the
// paste. The nested calls must answer false without disturbing the outer one.
TEST_F(TransactionDocTest, UndoAndRedoRefuseToStartWhileOneRuns) {
    auto& doc = Doc();
    auto* entity = doc.Adopt(new HookedEntity());
    doc.BeginTransaction("Edit");
    entity->hooked.SetValue(Hooked(1));
    doc.EndTransaction();

    std::vector<bool> nested;
    // Installed after the edit has been recorded, so it is the pastes of undo and redo that run it
    // and not `SetValue`.
    Hooked::hook = [&] {
        nested.push_back(doc.InUndoRedo());
        nested.push_back(doc.Undo());
        nested.push_back(doc.Redo());
    };
    // The results are kept in variables and the hook is cleared before any check, since it refers
    // to locals of this test.
    const bool undone = doc.Undo();
    const bool redone = doc.Redo();
    Hooked::hook = nullptr;
    EXPECT_TRUE(undone);
    EXPECT_TRUE(redone);
    // One paste in the undo and one in the redo give two groups of three answers: in progress is
    // true, nested undo false, nested redo false.
    EXPECT_EQ(nested, (std::vector<bool>{true, false, false, true, false, false}));
    EXPECT_FALSE(doc.InUndoRedo());
    EXPECT_EQ(entity->hooked.Value().value, 1);
}

TEST_F(TransactionDocTest, UndoThatCannotReachItsMarkAnswersFalseAndChangesNothing) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 1);
    doc.SetInTransaction(entity, 2, "Edit");
    // Take the mark away behind the transaction's back.
    ASSERT_TRUE(DeleteNthMark(doc, 1, 2));

    // The mark of "Edit" is gone, so the partition cannot be moved back. The entities must not be
    // restored either, or they would no longer match the bodies; the count therefore stays at 2
    // and both lists keep their length.
    EXPECT_PARTITION_UNCHANGED(doc.Partition().Tag(), EXPECT_FALSE(doc.Undo()));
    EXPECT_FALSE(doc.InUndoRedo());
    EXPECT_EQ(entity->count.Value(), 2);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 2u);
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);

    // An abort needs the same mark and is held to the same rule: false, with the transaction still
    // on the list.
    const int edit = doc.RecentTransaction();
    EXPECT_PARTITION_UNCHANGED(doc.Partition().Tag(),
                               EXPECT_FALSE(doc.AbortTransactionsFrom(edit, false)));
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 2u);
    EXPECT_EQ(entity->count.Value(), 2);
}

// The transaction mixes edits that paste normally, one that throws and an insertion, spread over
// several entities. Whatever was already restored when the throw comes has to be put forward
// again, so no entity is left at its old value.
TEST_F(TransactionDocTest, UndoThatFailsHalfWayPutsBackWhatItHadDone) {
    auto& doc = Doc();
    doc.BeginTransaction("Base");
    auto* entity = doc.Adopt(new BrittleEntity());
    Tracked tracked(entity);
    CounterEntity* other = doc.Make(1);
    doc.EndTransaction();

    doc.BeginTransaction("Edit");
    other->count.SetValue(2);
    entity->count.SetValue(20);
    entity->brittle.SetValue(Brittle(7));
    CounterEntity* made = doc.Make();
    doc.EndTransaction();

    // Switched on after the edits are recorded, so it is the undo's paste that fails and not the
    // `SetValue` above.
    Brittle::failing = true;
    EXPECT_PARTITION_UNCHANGED(doc.Partition().Tag(), EXPECT_FALSE(doc.Undo()));
    // Cleared before the checks, because the second undo further down has to be able to paste.
    Brittle::failing = false;
    EXPECT_EQ(other->count.Value(), 2);
    EXPECT_EQ(entity->count.Value(), 20);
    EXPECT_EQ(entity->brittle.Value().value, 7);
    EXPECT_FALSE(made->Undone());
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 2u);
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);

    // The same undo now works, which shows that the failed attempt left the transaction's saved
    // values intact: 2 goes back to 1 and 7 to 0.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(other->count.Value(), 1);
    EXPECT_EQ(entity->brittle.Value().value, 0);
    EXPECT_TRUE(made->Undone());
    // The entity was handed to the document, so it must go when the document goes, even after a
    // failed undo.
    document.reset();
    EXPECT_FALSE(tracked.Live());
}

}  // namespace

// A chain is undone completely or not at all. Undoing C and B takes the count from 30 to 20 to 10;
// when A cannot be undone, both are redone and the count is 30 again.
TEST_F(TransactionDocTest, TransparentChainThatFailsMidwayRedoesWhatItUndid) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Base", 1);
    doc.SetInTransaction(entity, 10, "A");
    doc.SetInTransaction(entity, 20, "B", true);
    doc.SetInTransaction(entity, 30, "C", true);
    // Names carry ids and transparency marks, so comparing the whole list shows that the same
    // transactions are back in the same order, not just as many.
    const Strings undoNames = doc.UndoTransNames();
    // The chain undoes C and B, then cannot reach A's mark.
    ASSERT_TRUE(DeleteNthMark(doc, 1, 4));

    EXPECT_PARTITION_UNCHANGED(doc.Partition().Tag(), EXPECT_FALSE(doc.Undo()));
    EXPECT_FALSE(doc.InUndoRedo());
    EXPECT_EQ(entity->count.Value(), 30);
    EXPECT_EQ(doc.UndoTransNames(), undoNames);
    EXPECT_EQ(doc.NumberOfRedoTransactions(), 0u);
}

// The mirror case for redo. A sets the count from 0 to 5, then the transparent B fails on its
// value, so A has to be undone again and the count returns to 0.
TEST_F(TransactionDocTest, RedoOfAChainThatFailsMidwayUndoesWhatItRedid) {
    auto& doc = Doc();
    doc.BeginTransaction("Base");
    auto* entity = doc.Adopt(new BrittleEntity());
    doc.EndTransaction();
    doc.SetInTransaction(entity, 5, "A");
    doc.BeginTransaction("B", true);
    entity->brittle.SetValue(Brittle(7));
    doc.EndTransaction();
    // One undo takes B and A together, leaving "Base" on the undo side and the whole chain waiting
    // for redo.
    ASSERT_TRUE(doc.Undo());
    const Strings undoNames = doc.UndoTransNames();
    const Strings redoNames = doc.RedoTransNames();

    // A is redone, then B cannot paste its value back.
    Brittle::failing = true;
    // The partition is compared as well, because redoing A had already moved it forward before B
    // failed.
    EXPECT_PARTITION_UNCHANGED(doc.Partition().Tag(), EXPECT_FALSE(doc.Redo()));
    Brittle::failing = false;
    EXPECT_EQ(entity->count.Value(), 0);
    EXPECT_EQ(entity->brittle.Value().value, 0);
    EXPECT_EQ(doc.UndoTransNames(), undoNames);
    EXPECT_EQ(doc.RedoTransNames(), redoNames);

    // With pasting allowed again the complete chain is redone, so the failed attempt cost neither
    // of the two transactions its redo values.
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(entity->count.Value(), 5);
    EXPECT_EQ(entity->brittle.Value().value, 7);
}
