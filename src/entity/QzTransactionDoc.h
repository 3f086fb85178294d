// QzTransactionDoc, the first base of every document: its own kernel partition, the open
// transaction and the undo and redo lists (100 each); QzAutoBeginEndTransaction, the request
// guard. Undo, Redo and aborts answer false when the document could not be put back.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"
#include "entity/QzPartition.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class QzProperty;
class QzTransaction;
class QzTransactionalEntity;
struct QzAutoBeginEndTransaction;

class VARNHOLT_API QzTransactionDoc : public QzEntity {
public:
    // The most transactions each list keeps; beyond it the oldest undo (or the last redo)
    // transaction is destroyed, which makes the deletions it recorded final.
    static constexpr std::size_t kMaximumTransactions = 100;

    // Makes the document's own empty kernel partition.
    QzTransactionDoc();
    // Destroys every transaction (and the entities whose deletion they hold), then the partition
    // with everything in it, after moving the session to the engine's dummy partition.
    ~QzTransactionDoc() override;
    QzTransactionDoc(const QzTransactionDoc&) = delete;
    QzTransactionDoc& operator=(const QzTransactionDoc&) = delete;

    QZ_ENTITY_TYPE(QzEntityType_TransactionDoc)

    const QzPartition& Partition() const { return partition_; }
    // Makes the document's partition current; false without a partition or when the kernel
    // refuses.
    bool SetAsActiveDoc() const;

    // Opens a new transaction (closing an open one onto the undo list first) and answers 0; the
    // new transaction's id comes from RecentTransaction. A null name reads "<empty>".
    int BeginTransaction(const char* name, bool transparent = false);
    // Closes the open transaction onto the undo list.
    void EndTransaction();

    // The open transaction's id, else the newest undo transaction's, else 0. counts, when given,
    // receives the numbers of undo and of redo transactions that are not transparent.
    int RecentTransaction(int* counts = nullptr) const;
    // Makes every undo transaction after the one with this id transparent (all of them for an id
    // below 1), so that they undo together with it; that transaction itself is removed when it
    // is the newest and empty.
    void TransparentTransactionsAfter(int id);
    // Rolls back and removes the undo transaction with this id and all newer ones, newest first
    // (all of them for an id below 1); keepFirst spares the one with the id (or the oldest).
    // Answers false when one could not be applied: it and the older ones stay on the list.
    bool AbortTransactionsFrom(int id, bool keepFirst);

    // Take the entity into this document and record its insertion (deletion) in the open
    // transaction. False for a null or dead entity, without an engine, or when no transaction
    // is open (nothing is recorded then and the undone flag stays).
    bool LogInsert(QzTransactionalEntity* entity);
    bool LogDelete(QzTransactionalEntity* entity);
    // A property of one of the document's entities is about to change: the open transaction
    // keeps its prior value.
    void onBeforeChangeProperty(QzTransactionalEntity* entity, const QzProperty* property);
    void onChangedProperty(QzTransactionalEntity* entity, const QzProperty* property) {}

    // Undo applies the newest transaction (and, while the one just undone was transparent, the
    // next older one too); the inverse goes to the redo list. Redo does the reverse for one
    // non-transparent transaction and the transparent ones around it. Both answer false when
    // they are already running, their list is empty, or a transaction could not be applied;
    // then the whole step is refused: what the chain had already undone (redone) is put back,
    // and every transaction stays on its list.
    bool Undo();
    bool Redo();

    // "name_id" per transaction ("_name_id" when transparent): the undo list oldest first and
    // then the open transaction; the redo list next to redo first.
    std::vector<std::string> UndoTransNames() const;
    std::vector<std::string> RedoTransNames() const;

    int ActiveSketchTransactionId() const { return activeSketchTransactionId_; }

    // The open transaction, null when none is open.
    QzTransaction* OpenTransaction() const { return openTransaction_; }
    bool InUndoRedo() const { return undoRedo_; }
    std::size_t NumberOfUndoTransactions() const { return undoList_.size(); }
    std::size_t NumberOfRedoTransactions() const { return redoList_.size(); }
    // Raised by every transaction that ends and by every undo or redo, so that data derived
    // from the document (view meshes) can tell it is stale.
    std::uint64_t ChangeCount() const { return changeCount_; }

protected:
    friend struct QzAutoBeginEndTransaction;

    // Closes an open transaction, ends the redo history unless undo or redo is running, opens a
    // transaction (id 0 draws a new id) with a mark of the document's partition, and answers id.
    int _BeginTransaction(const char* name, int id, bool transparent, bool log);
    // Mode 1 appends the open transaction to the undo list, mode 2 puts it in front of the redo
    // list, any other mode drops it; discardEmpty drops it when it has no entries.
    void _EndTransaction(int mode, bool discardEmpty);
    void _ClearUndos();
    void _ClearRedos();

    void SetActiveSketchTransactionId(int id) { activeSketchTransactionId_ = id; }

private:
    // Applies a closed transaction inside a new one that records its inverse, which then goes
    // to the list of `inverseMode`; false (and the document as before) when it failed.
    bool ApplyRecordingInverse(QzTransaction* transaction, const char* logFormat, int inverseMode);
    // After a chain failed midway, applies again the `count` transactions it had already moved:
    // from the front of the redo list back to the undo list (a failed undo), or from the back of
    // the undo list to the redo list (a failed redo). Stops at the first that cannot be applied.
    void ReturnChain(int count, bool toUndoList);
    // Puts back what the open transaction recorded and drops it.
    void RevertOpenTransaction();
    static void LogDeleteTransaction(const char* format, const QzTransaction* transaction);

    bool undoRedo_ = false;
    std::uint64_t changeCount_ = 0;
    QzTransaction* openTransaction_ = nullptr;
    std::list<QzTransaction*> undoList_;
    std::list<QzTransaction*> redoList_;
    int activeSketchTransactionId_ = 0;
    QzPartition partition_;
};

// Scope guard of a request: begins a named transaction, and when autoEnd is set ends it onto
// the undo list when it goes out of scope, aborting it unless succeeded was set.
struct VARNHOLT_API QzAutoBeginEndTransaction {
    QzAutoBeginEndTransaction(QzTransactionDoc* document, const char* name,
                              bool transparent = false, bool autoEnd = true);
    ~QzAutoBeginEndTransaction();
    QzAutoBeginEndTransaction(const QzAutoBeginEndTransaction&) = delete;
    QzAutoBeginEndTransaction& operator=(const QzAutoBeginEndTransaction& other) = default;

    QzTransactionDoc* document;
    bool autoEnd;
    int transactionId;
    bool succeeded;
};
