// Transactional entities and transaction records: what an edit, an insertion and a deletion
// record, how applying a record puts the entity back, and when a deletion becomes final.
#include "TransactionFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>

namespace {

using ::testing::ElementsAre;
using vt::CounterEntity;
using vt::Tracked;
using vt::TransactionSessionTest;

using TransactionalEntityTest = TransactionSessionTest;

// Gives null both when the entry saved nothing for the property and when the saved value is not an
// int property, since `dynamic_cast` passes null through. Callers may use the result directly just
// where a value is known to have been saved.
const QzSimpleProperty<int>* SavedInt(const QzTransactionEntry* entry, const QzProperty& property) {
    return dynamic_cast<const QzSimpleProperty<int>*>(entry->SavedValue(&property));
}

// Runs without the session fixture: an entity's kind, missing owner and cleared flag do not depend
// on a kernel or a document.
TEST(TransactionalEntityKindTest, AnswersItsOwnCodeAndZeroOnly) {
    CounterEntity entity;
    EXPECT_EQ(entity.GetEntityType(), QzEntityType_TransactionalEntity);
    EXPECT_TRUE(entity.IsKindOf(QzEntityType_TransactionalEntity));
    EXPECT_TRUE(entity.IsKindOf(QzEntityType_Entity));
    EXPECT_FALSE(entity.IsKindOf(QzEntityType_TransactionDoc));
    EXPECT_EQ(entity.OwnerDoc(), nullptr);
    EXPECT_FALSE(entity.Undone());
}

// A transaction built without an id draws the next one from a shared counter, while a given id
// leaves the counter alone. If `first` gets n, then `second` gets n + 1 and `third` n + 2,
// although `given` was made between them.
TEST(TransactionIdTest, ZeroDrawsConsecutiveIdsAndAGivenIdDrawsNothing) {
    QzTransaction first;
    QzTransaction second;
    QzTransaction given(57);
    QzTransaction third;
    EXPECT_EQ(second.ID(), first.ID() + 1);
    EXPECT_EQ(given.ID(), 57);
    EXPECT_EQ(third.ID(), second.ID() + 1);
    EXPECT_TRUE(first.Empty());
    EXPECT_FALSE(first.Transparent());
    // A transaction made on its own has no mark, since no document has set one for it.
    EXPECT_EQ(first.Mark(), 0);
}

TEST_F(TransactionalEntityTest, ValidityFollowsTheUndoneFlag) {
    auto& doc = Doc();
    doc.BeginTransaction("Make");
    CounterEntity* entity = doc.Make();
    Tracked tracked(entity);
    EXPECT_TRUE(tracked.Valid());
    // The insertion and the deletion fall in the same transaction, so no undo could need the
    // object and nothing keeps it alive.
    doc.LogDelete(entity);  // made in this transaction: destroyed at once
    EXPECT_FALSE(tracked.Live());

    CounterEntity* kept = doc.Make();
    doc.EndTransaction();
    Tracked keptTracked(kept);
    doc.BeginTransaction("Delete");
    doc.LogDelete(kept);
    EXPECT_TRUE(kept->Undone());
    // A deleted entity remains in memory but no longer counts as valid by default. Passing true
    // accepts undone entities as well, so the second check tells a flagged entity from a destroyed
    // one.
    EXPECT_FALSE(keptTracked.Valid());
    EXPECT_TRUE(keptTracked.Valid(true));
    doc.EndTransaction();
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(keptTracked.Valid());
}

TEST_F(TransactionalEntityTest, EditsAreRecordedOnceWithTheValueFromBeforeTheTransaction) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Make", 3);

    // This moves the starting point from 3 to 4, so the saved value and the undo further down must
    // give 4.
    entity->count.SetValue(4);  // no open transaction: applied, not recorded
    EXPECT_EQ(entity->count.Value(), 4);

    doc.BeginTransaction("Edit");
    // Three writes, the last one repeating the value, still add up to one entry with the 4 from
    // before the transaction.
    for (int value : {5, 7, 7}) {
        entity->count.SetValue(value);
    }
    entity->weight.SetValue(2.5);
    const QzTransaction* open = doc.OpenTransaction();
    ASSERT_EQ(open->NumberOfEntries(), 1);
    const QzTransactionEntry* entry = open->Entries().front();
    EXPECT_EQ(entry->GetKind(), QzTransactionEntry::kModified);
    // One entry per entity holds one saved value per changed property, here the count and the
    // weight.
    EXPECT_EQ(entry->NumberOfSavedValues(), 2u);
    ASSERT_NE(SavedInt(entry, entity->count), nullptr);
    EXPECT_EQ(SavedInt(entry, entity->count)->Value(), 4);
    EXPECT_TRUE(open->HasObject(entity));
    EXPECT_FALSE(open->HasObject(nullptr));
    doc.EndTransaction();

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(entity->count.Value(), 4);
    EXPECT_EQ(entity->weight.Value(), 0.0);
}

// A saved value is itself a property object, so making it must not add it to the entity's property
// list. Copying an entity must likewise list the copy's own members, not pointers into the source.
TEST_F(TransactionalEntityTest, SavedValuesAreNeverListedAndACopyListsAndNotifiesItself) {
    auto& doc = Doc();
    CounterEntity* entity = doc.MakeInTransaction("Make", 3);
    doc.BeginTransaction("Edit");
    entity->count.SetValue(4);
    entity->weight.SetValue(1.5);
    const QzTransactionEntry* entry = doc.OpenTransaction()->Entries().front();
    ASSERT_EQ(entry->NumberOfSavedValues(), 2u);
    EXPECT_THAT(entity->Properties(), ElementsAre(&entity->count, &entity->weight));
    doc.EndTransaction();

    const CounterEntity copy(*entity);
    EXPECT_THAT(copy.Properties(), ElementsAre(&copy.count, &copy.weight));
    // The container is what an edited property reports to. If it still pointed at the source,
    // changing the copy would be recorded as a change of the source.
    EXPECT_EQ(copy.count.GetContainer(), &copy);
    EXPECT_EQ(copy.weight.Value(), 1.5);
    EXPECT_THAT(entity->Properties(), ElementsAre(&entity->count, &entity->weight));

    // An edit of the copy is the copy's: nothing is recorded against the entity it came from,
    // so no undo pastes into the copy's members once it is gone.
    doc.BeginTransaction("Edit copy");
    const_cast<CounterEntity&>(copy).count.SetValue(9);
    EXPECT_FALSE(doc.OpenTransaction()->HasObject(entity));
    doc.EndTransaction();
    EXPECT_EQ(entity->count.Value(), 4);
}

TEST_F(TransactionalEntityTest, EntityWithoutOwnerOrWithADeadOwnerRecordsNothing) {
    CounterEntity loose;
    loose.count.SetValue(9);
    EXPECT_EQ(loose.count.Value(), 9);

    auto doomedDoc = std::make_unique<vt::TestDocument>();
    // Lives on the stack and outlives the document on purpose, so that the link to the owner can
    // be examined after the owner is gone.
    CounterEntity orphan;
    doomedDoc->BeginTransaction("Open");
    doomedDoc->LogInsert(&orphan);
    EXPECT_EQ(orphan.OwnerDoc(), doomedDoc.get());
    doomedDoc.reset();
    // The owner reads as null once the document is destroyed, so an entity's link to it does not
    // dangle.
    EXPECT_EQ(orphan.OwnerDoc(), nullptr);
    orphan.count.SetValue(3);  // must not reach the destroyed document
    EXPECT_EQ(orphan.count.Value(), 3);
}

// Shows how several operations on one entity within a transaction collapse: insert then delete,
// and delete then insert, leave nothing, while modify then delete leaves a single deletion.
TEST_F(TransactionalEntityTest, EntryRulesWithinOneTransaction) {
    auto& doc = Doc();
    CounterEntity* old = doc.MakeInTransaction("Make", 1);

    // Inserted, then deleted: destroyed at once, no entry.
    doc.BeginTransaction("Insert and delete");
    CounterEntity* brief = doc.Make();
    Tracked briefTracked(brief);
    doc.LogDelete(brief);
    EXPECT_FALSE(briefTracked.Live());
    EXPECT_TRUE(doc.OpenTransaction()->Empty());
    doc.EndTransaction();

    // Deleted, then inserted again: no entry, not undone.
    doc.BeginTransaction("Delete and insert");
    // The deletion flags an entity from an earlier transaction, so unlike the case above it is
    // kept, and the insertion can clear the flag again.
    doc.LogDelete(old);
    doc.LogInsert(old);
    EXPECT_TRUE(doc.OpenTransaction()->Empty());
    EXPECT_FALSE(old->Undone());
    doc.EndTransaction();

    // Modified, then deleted: one deletion entry, last in the list, with the first saved value.
    CounterEntity* other = doc.MakeInTransaction("Other", 8);
    doc.BeginTransaction("Modify and delete");
    old->count.SetValue(2);
    // The edit of a second entity between the two of `old` gives `old` the first entry, so finding
    // its deletion at the back shows that the entry has moved.
    other->count.SetValue(9);
    old->count.SetValue(3);
    doc.LogDelete(old);
    const QzTransaction* open = doc.OpenTransaction();
    ASSERT_EQ(open->NumberOfEntries(), 2);
    const QzTransactionEntry* last = open->Entries().back();
    EXPECT_EQ(last->Entity(), old);
    EXPECT_EQ(last->GetKind(), QzTransactionEntry::kDeleted);
    // The saved value is 1, from before the first edit, and not 2 or 3. The deletion entry takes
    // it over, so one undo both revives the entity and restores its value.
    EXPECT_EQ(SavedInt(last, old->count)->Value(), 1);
    doc.EndTransaction();

    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(old->Undone());
    EXPECT_EQ(old->count.Value(), 1);
    EXPECT_EQ(other->count.Value(), 8);
}

TEST_F(TransactionalEntityTest, ApplyingAnInsertionFlagsTheEntityAndKeepsItsValues) {
    auto& doc = Doc();
    doc.BeginTransaction("Make");
    CounterEntity* entity = doc.Make(1);
    // An edit made in the transaction that inserts the entity. Undo does not take it back to 1:
    // the entity is merely flagged, so a redo would find the 6 in place.
    entity->count.SetValue(6);
    doc.EndTransaction();
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(entity->Undone());
    EXPECT_EQ(entity->count.Value(), 6);
    // An undone entity still belongs to its document, which a later redo relies on.
    EXPECT_EQ(entity->OwnerDoc(), &doc);
}

TEST_F(TransactionalEntityTest, DestroyingADeletionMakesItFinalUnlessTheEntityCameBack) {
    auto& doc = Doc();
    CounterEntity* gone = doc.MakeInTransaction("Make");
    CounterEntity* back = doc.MakeInTransaction("Make");
    Tracked goneTracked(gone);
    Tracked backTracked(back);
    {
        // A transaction outside any document, so the closing brace destroys it and makes its
        // deletions final without filling a list to the cap.
        QzTransaction deletion;
        deletion.LogDelete(gone);
        deletion.LogDelete(back);
        EXPECT_TRUE(gone->Undone());
        // What counts at that moment is the flag. Still set, the entity is destroyed, as with
        // `gone`; cleared, it is left alone, as with `back`.
        back->SetUndone(false);  // brought back by some later step
    }
    EXPECT_FALSE(goneTracked.Live());
    EXPECT_TRUE(backTracked.Live());
}

TEST_F(TransactionalEntityTest, ApplyLeavesDestroyedEntitiesAloneAndDoesTheRest) {
    auto& doc = Doc();
    CounterEntity* survivor = doc.MakeInTransaction("Make", 1);
    doc.BeginTransaction("Work");
    survivor->count.SetValue(2);
    CounterEntity* made = doc.Make();
    doc.EndTransaction();
    // The transaction still has an insertion entry for this entity, which now points at freed
    // memory.
    delete made;  // destroyed outside the transactions' knowledge

    const int work = doc.RecentTransaction();
    // The stale entry is skipped and does not fail the abort: the survivor's edit is still taken
    // back from 2 to 1.
    ASSERT_TRUE(doc.AbortTransactionsFrom(work, false));
    EXPECT_EQ(survivor->count.Value(), 1);
    EXPECT_EQ(doc.NumberOfUndoTransactions(), 1u);
}

// A pointer alone cannot identify an entity, since a new one may be built at the same address. The
// entity's UUID is stored beside it and has to match before the entity is touched.
TEST_F(TransactionalEntityTest, AStalePointerAtAReusedAddressIsNotTouched) {
    auto& doc = Doc();
    // Fixed, aligned storage makes the address reuse certain, where the heap would leave it to
    // chance.
    alignas(CounterEntity) unsigned char storage[sizeof(CounterEntity)];
    auto* first = new (storage) CounterEntity(1);
    doc.BeginTransaction("Edit");
    doc.LogInsert(first);
    first->count.SetValue(2);
    doc.EndTransaction();
    const std::int64_t firstId = first->UUID();
    // Placement new is paired with an explicit destructor call; the storage itself is not freed.
    first->~CounterEntity();

    auto* second = new (storage) CounterEntity(5);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
    ASSERT_NE(second->UUID(), firstId);
    EXPECT_FALSE(doc.UndoTransNames().empty());
    // The undo succeeds although the entity it recorded no longer exists. The newcomer keeps its 5
    // and is not flagged, as the entry's id belongs to the first entity.
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(second->Undone());
    EXPECT_EQ(second->count.Value(), 5);
    EXPECT_FALSE(QzModeler::ValidEntity(second, firstId));

    // The second entity gets its own entry, not the first one's.
    doc.BeginTransaction("Again");
    doc.LogDelete(second);
    EXPECT_EQ(doc.OpenTransaction()->NumberOfEntries(), 1);
    EXPECT_EQ(doc.OpenTransaction()->Entries().front()->GetKind(), QzTransactionEntry::kDeleted);
    // Cancels the deletion, so the transaction ends without an entry for an object that was not
    // allocated on the heap.
    doc.LogInsert(second);
    doc.EndTransaction();
    second->~CounterEntity();
}

}  // namespace
