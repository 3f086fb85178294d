// Transaction records: QzTransaction (the unit of undo, with its kernel partition mark) and
// QzTransactionEntry (one entity inserted, deleted or modified). Apply answers false when it
// could not put the document back (the kernel refused the mark, or a step threw).
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzKernelTags.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

class QzProperty;
class QzTransactionDoc;
class QzTransactionalEntity;

// What one transaction did to one entity, with the value each changed property had before the
// transaction. The entity is kept with its id: an entity destroyed meanwhile (even one whose
// address a new object took) counts as gone and is left alone.
class VARNHOLT_API QzTransactionEntry {
public:
    enum Kind : std::int32_t {
        kDeleted = 0,
        kInserted = 1,
        kModified = 2
    };

    QzTransactionEntry(const QzTransactionEntry&) = delete;
    QzTransactionEntry& operator=(const QzTransactionEntry&) = delete;

    QzTransactionalEntity* Entity() const { return entity_; }
    Kind GetKind() const { return kind_; }
    // Whether the entity the entry is about still exists.
    bool EntityIsLive() const;
    std::size_t NumberOfSavedValues() const { return savedValues_.size(); }
    // The value saved for a property, null when none was saved.
    const QzProperty* SavedValue(const QzProperty* property) const;

    // Undoing an insertion: flags the entity undone and logs its deletion in the document's open
    // transaction. Acts only on an insertion entry of a live entity.
    virtual void ApplyDelete(QzTransactionDoc* document, QzTransactionalEntity* entity);
    // Undoing a deletion: clears the undone flag and logs the insertion in the open transaction.
    // Acts only on a deletion entry of a live entity.
    virtual void ApplyInsert(QzTransactionDoc* document, QzTransactionalEntity* entity);
    // Pastes the saved values back into their properties (deletion and modification entries);
    // a paste that throws is skipped and the others are done. Answers whether all were pasted.
    virtual bool ApplyChange(QzTransactionDoc* document, QzTransactionalEntity* entity);

protected:
    explicit QzTransactionEntry(QzTransactionalEntity* entity);
    virtual ~QzTransactionEntry();

    // Keeps a copy of the property's value unless one is kept already: the first value recorded
    // in a transaction, the one from before it, wins.
    void SetProperty(const QzProperty* property);

private:
    friend class QzTransaction;

    QzTransactionalEntity* entity_;
    std::int64_t entityId_;
    Kind kind_ = kDeleted;
    std::unordered_map<const QzProperty*, QzProperty*> savedValues_;
};

// One unit of undo: a name, the kernel partition mark taken when it began, its id and the
// entries of the entities it touched, in the order they were first touched.
class VARNHOLT_API QzTransaction {
public:
    // id 0 draws the next transaction id (the first is 1); any other id is taken as it is.
    explicit QzTransaction(int id = 0);
    // Makes the deletions recorded here final (destroys the entities that are still undone) and
    // deletes the mark.
    ~QzTransaction();
    QzTransaction(const QzTransaction&) = delete;
    QzTransaction& operator=(const QzTransaction&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    cvPMark Mark() const { return mark_; }
    void SetMark(cvPMark mark) { mark_ = mark; }
    int ID() const { return id_; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    int NumberOfEntries() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    const std::list<QzTransactionEntry*>& Entries() const { return entries_; }

    bool HasObject(const QzTransactionalEntity* entity) const;

    // Record that the entity now exists, is gone, or that a property is about to change. Each
    // answers true. An insertion and a deletion of one entity in one transaction cancel out; a
    // deletion of an entity inserted in this transaction destroys it at once.
    bool LogInsert(QzTransactionalEntity* entity);
    bool LogDelete(QzTransactionalEntity* entity);
    bool LogModify(QzTransactionalEntity* entity, const QzProperty* property);

    // Puts the document back to its state before this transaction: the kernel partition to the
    // mark, inserted entities undone, deleted ones back, saved values pasted. Every change is
    // recorded in the document's open transaction, which so becomes the inverse. When the
    // kernel refuses the mark nothing else is touched; the answer is false then, and also when
    // a later step threw (the remaining steps are skipped). The transaction itself is unchanged.
    bool Apply(QzTransactionDoc* document);

private:
    static int getNewID();
    static int getLastID();

    using EntryPosition = std::list<QzTransactionEntry*>::iterator;

    QzTransactionEntry* FindEntry(const QzTransactionalEntity* entity) const;
    EntryPosition FindEntryPosition(const QzTransactionalEntity* entity) const;
    // A new entry of this kind at the end of the list; the transaction owns it.
    QzTransactionEntry* AppendEntry(QzTransactionalEntity* entity, QzTransactionEntry::Kind kind);
    void EraseEntry(EntryPosition position);
    // Answers false when a saved value could not be pasted back.
    bool ApplyEntries(QzTransactionDoc* document);

    static std::atomic<int> idCounter_;

    std::string name_;
    cvPMark mark_ = 0;
    int id_;
    bool transparent_ = false;
    std::list<QzTransactionEntry*> entries_;
    // The entry of each entity by address, so that recording stays constant-time per change. An
    // entry whose entity died stays in the list and leaves the index when another object at the
    // same address gets an entry.
    std::unordered_map<const QzTransactionalEntity*, EntryPosition> index_;
};
