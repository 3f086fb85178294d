// QzTransactionDoc: the document's partition, transactions with their undo and redo lists, and
// the request guard. Undo, Redo and aborts answer false rather than leave a half-applied state.
#include "entity/QzTransactionDoc.h"

#include "entity/QzTransaction.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzEntityRegistry.h"
#include "entity/QzFormatString.h"
#include "entity/QzKernelServices.h"
#include "QzModel/PK.h"

#include <iterator>

using QzKernelServices::LogLine;

namespace {
// Sets a flag for the length of a scope, and clears it on every way out.
class FlagScope {
public:
    // The flag must be false on entry: the destructor writes false, not the earlier value, so a
    // nested scope on one flag would clear it too soon. Undo and Redo test undoRedo_ before they
    // make one.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// A plain transaction named Move with id 7 reads Move_7; a transparent one reads _Move_7.
std::string TransactionText(const QzTransaction* transaction) {
    return FormatString(transaction->Transparent() ? "_%s_%d" : "%s_%d",
                        transaction->Name().c_str(), transaction->ID());
}

}  // namespace

// When the kernel gives no partition the tag stays 0: transactions then get no mark, Apply skips
// the roll to a mark, and SetAsActiveDoc answers false.
QzTransactionDoc::QzTransactionDoc() {
    PK_PARTITION_t partition = 0;
    if (PK_PARTITION_create_empty(&partition) != PK_ERROR_no_errors) {
        partition = 0;
    }
    if (partition != 0 && !QzKernelServices::IsCorvidModeler()) {
        PK_PARTITION_set_type(partition, PK_PARTITION_type_light_c);
    }
    partition_.Reset(partition);
}

QzTransactionDoc::~QzTransactionDoc() {
    // _ClearUndos returns at once while this flag is set, and the transactions would then not be
    // deleted.
    undoRedo_ = false;
    if (partition_.Tag() != 0) {
        // The marks go with the partition; deleting them one by one would be wasted work.
        for (QzTransaction* transaction : undoList_) {
            // With the mark at 0 the transaction's destructor skips DeleteMark.
            transaction->SetMark(0);
        }
        for (QzTransaction* transaction : redoList_) {
            transaction->SetMark(0);
        }
        if (openTransaction_ != nullptr) {
            openTransaction_->SetMark(0);
        }
    }
    try {
        _ClearUndos();
    } catch (...) {
    }
    // The partition member is destroyed next: it moves the session to the dummy partition and
    // deletes the document's partition with everything in it.
}

bool QzTransactionDoc::SetAsActiveDoc() const {
    if (partition_.Tag() == 0) {
        return false;
    }
    return PK_PARTITION_set_current(partition_.Tag()) == PK_ERROR_no_errors;
}

int QzTransactionDoc::BeginTransaction(const char* name, bool transparent) {
    return _BeginTransaction(name, 0, transparent, true);
}

void QzTransactionDoc::EndTransaction() {
    _EndTransaction(1, false);
}

// An open transaction is ended onto the undo list first, so at most one is open. Id 0 draws a new
// id; undo and redo pass the id of the transaction they invert.
int QzTransactionDoc::_BeginTransaction(const char* name, int id, bool transparent, bool log) {
    if (openTransaction_ != nullptr) {
        _EndTransaction(1, false);
    }
    if (!undoRedo_) {
        // A new edit makes the redo list obsolete, and clearing it destroys the entities whose
        // undone insertions it held. During undo or redo the list must survive, because it is
        // being filled or read.
        _ClearRedos();
    }
    auto* transaction = new QzTransaction(id);
    transaction->SetName(name == nullptr ? "<empty>" : name);
    transaction->SetTransparent(transparent);
    openTransaction_ = transaction;

    if (partition_.Tag() != 0) {
        PartitionSwitch restore = partition_.MakeCurrent();
        PK_PMARK_t mark = 0;
        if (PK_PARTITION_make_pmark(partition_.Tag(), &mark) == PK_ERROR_no_errors) {
            // The mark captures the partition before any change of this transaction. For an
            // inverse, that is the state just before the other transaction is applied. If no mark
            // could be made it stays 0.
            transaction->SetMark(mark);
        }
    }
    if (log) {
        LogLine(FormatString("\tOpen transaction (%d): %s.", transaction->ID(),
                             transaction->Name().c_str()));
    }
    return id;
}

// Mode 1 files the open transaction as the newest undo step, mode 2 as the next redo step, and any
// other mode deletes it, which makes its recorded deletions final. Empty transactions are kept
// unless discardEmpty is set.
void QzTransactionDoc::_EndTransaction(int mode, bool discardEmpty) {
    if (openTransaction_ == nullptr) {
        return;
    }
    QzTransaction* transaction = openTransaction_;
    openTransaction_ = nullptr;
    ++changeCount_;
    if (discardEmpty && transaction->Empty()) {
        LogLine(FormatString("\tDiscard emptry transaction (%d): %s.", transaction->ID(),
                             transaction->Name().c_str()));
        delete transaction;
    } else if (mode == 1) {
        undoList_.push_back(transaction);
        // Each call adds one transaction, so removing one is enough to restore the limit. Deleting
        // the oldest destroys the entities it recorded as deleted that are still undone.
        if (undoList_.size() > kMaximumTransactions) {
            QzTransaction* oldest = undoList_.front();
            undoList_.pop_front();
            delete oldest;
        }
    } else if (mode == 2) {
        // The front of this list is the next to redo, so over the limit it is the back, the
        // furthest from the present state, that goes.
        redoList_.push_front(transaction);
        if (redoList_.size() > kMaximumTransactions) {
            QzTransaction* last = redoList_.back();
            redoList_.pop_back();
            delete last;
        }
    } else {
        delete transaction;
    }
}

// counts needs room for two values, plain undo steps and plain redo steps; the open transaction is
// not counted. With a plain 1, a transparent 2 and a plain 3 on the undo list and nothing open,
// counts[0] is 2 and the answer is 3.
int QzTransactionDoc::RecentTransaction(int* counts) const {
    if (counts != nullptr) {
        counts[0] = 0;
        counts[1] = 0;
        for (const QzTransaction* transaction : undoList_) {
            counts[0] += transaction->Transparent() ? 0 : 1;
        }
        for (const QzTransaction* transaction : redoList_) {
            counts[1] += transaction->Transparent() ? 0 : 1;
        }
    }
    if (openTransaction_ != nullptr) {
        return openTransaction_->ID();
    }
    return undoList_.empty() ? 0 : undoList_.back()->ID();
}

// Joins the steps after id to it, so that one Undo takes them together: with 4, 5 and 6 listed and
// id 4, both 5 and 6 become transparent while 4 keeps its flag. An id below 1 marks the whole undo
// list; an unknown id changes nothing.
void QzTransactionDoc::TransparentTransactionsAfter(int id) {
    LogLine("\tTransparent transactions.");
    bool passed = id < 1;
    const QzTransaction* found = nullptr;
    bool anyAfterFound = false;
    for (QzTransaction* transaction : undoList_) {
        if (passed) {
            transaction->SetTransparent(true);
            anyAfterFound = anyAfterFound || found != nullptr;
        } else if (transaction->ID() == id) {
            passed = true;
            found = transaction;
        }
    }
    // The found transaction is the newest on the list and recorded no entity, so aborting from its
    // id removes just that one, after rolling the partition to its mark.
    if (found != nullptr && found->Empty() && !anyAfterFound) {
        AbortTransactionsFrom(id, false);
    }
}

// Rolls back from the newest, since each transaction restores the state its predecessor left. With
// 4, 5 and 6 listed, id 5 removes 6 and then 5, or only 6 with keepFirst. An id below 1 starts at
// the oldest; an unknown id answers true and changes nothing.
bool QzTransactionDoc::AbortTransactionsFrom(int id, bool keepFirst) {
    LogLine(FormatString("\tAbort transaction after %d.", id));
    auto first = undoList_.begin();
    if (id >= 1) {
        while (first != undoList_.end() && (*first)->ID() != id) {
            ++first;
        }
    }
    if (first == undoList_.end()) {
        return true;
    }
    if (keepFirst) {
        ++first;
    }
    // The number of steps is fixed beforehand because the last step removes the element that first
    // points to.
    for (auto count = std::distance(first, undoList_.end()); count > 0; --count) {
        QzTransaction* transaction = undoList_.back();
        LogDeleteTransaction("\tDelete transaction (%d-%d): %s.", transaction);
        if (!transaction->Apply(this)) {
            // Dropping it would lose the only way back to the state before it; the older ones
            // cannot be rolled back past it either.
            LogLine(FormatString("\tAbort stopped at transaction (%d).", transaction->ID()));
            return false;
        }
        undoList_.pop_back();
        delete transaction;
    }
    return true;
}

// The entity gets this document as owner even when no transaction is open; the answer is then
// false because nothing was recorded.
bool QzTransactionDoc::LogInsert(QzTransactionalEntity* entity) {
    if (!QzEntityRegistry::IsLive(entity)) {
        return false;
    }
    entity->SetOwnerDoc(this);
    return openTransaction_ != nullptr && openTransaction_->LogInsert(entity);
}

bool QzTransactionDoc::LogDelete(QzTransactionalEntity* entity) {
    if (!QzEntityRegistry::IsLive(entity)) {
        return false;
    }
    // The owner is set before logging because logging may destroy the entity, when it was inserted
    // in the same open transaction. Callers must not rely on the pointer afterwards.
    entity->SetOwnerDoc(this);
    return openTransaction_ != nullptr && openTransaction_->LogDelete(entity);
}

void QzTransactionDoc::onBeforeChangeProperty(QzTransactionalEntity* entity,
                                              const QzProperty* property) {
    if (openTransaction_ != nullptr) {
        // This has to run before the assignment, since the entry copies the property's present
        // value, and only the first time in a transaction.
        openTransaction_->LogModify(entity, property);
    }
}

void QzTransactionDoc::RevertOpenTransaction() {
    QzTransaction* partial = openTransaction_;
    openTransaction_ = nullptr;
    if (partial == nullptr) {
        return;
    }
    // Nothing is open now, so putting the partial changes back records nothing.
    partial->Apply(this);
    // Entities whose deletion was taken back by Apply are no longer flagged undone, so this does
    // not destroy them.
    delete partial;
}

// The caller must have undoRedo_ set, or beginning the inverse would clear the redo list. The
// inverse takes over id, name and transparency, so a step keeps its identity as it moves between
// the lists. The caller removes the applied transaction after true and leaves it in place after
// false.
bool QzTransactionDoc::ApplyRecordingInverse(QzTransaction* transaction, const char* logFormat,
                                             int inverseMode) {
    _BeginTransaction(transaction->Name().c_str(), transaction->ID(), transaction->Transparent(),
                      false);
    LogLine(FormatString(logFormat, transaction->ID(), transaction->Name().c_str()));
    if (!transaction->Apply(this)) {
        RevertOpenTransaction();
        return false;
    }
    _EndTransaction(inverseMode, false);
    return true;
}

bool QzTransactionDoc::Undo() {
    if (undoRedo_) {
        return false;
    }
    FlagScope running(undoRedo_);
    // Work still open becomes the newest undo step and is therefore the first to be undone.
    _EndTransaction(1, false);
    if (undoList_.empty()) {
        return false;
    }
    LogLine("{");
    ++changeCount_;
    bool applied = true;
    int undone = 0;
    // Goes back through transparent transactions up to and including the first plain one. With
    // plain 1 and 2 and transparent 3 and 4, it undoes 4, 3 and 2, and the redo list then starts
    // 2, 3, 4.
    while (!undoList_.empty()) {
        QzTransaction* transaction = undoList_.back();
        if (!ApplyRecordingInverse(transaction, "\tUndo transaction (%d): %s.", 2)) {
            applied = false;
            break;
        }
        ++undone;
        const bool transparent = transaction->Transparent();
        undoList_.pop_back();
        // Entities brought back are no longer undone, and those removed again are now held by the
        // inverse's deletion entries, so this destroys neither.
        delete transaction;
        if (!transparent) {
            break;
        }
    }
    if (!applied) {
        // A chain undoes as one step or not at all: the members undone before the failure are
        // redone, newest inverse first, so the refused undo leaves the document as it was.
        ReturnChain(undone, true);
    }
    LogLine("}");
    return applied;
}

// The count keeps older entries of the source list out of it. If 4 and 3 were undone before 2
// failed, count is 2 and 3 and then 4 are redone from the front. It runs inside the caller's flag
// scope and stops at the first failure.
void QzTransactionDoc::ReturnChain(int count, bool toUndoList) {
    std::list<QzTransaction*>& from = toUndoList ? redoList_ : undoList_;
    for (; count > 0 && !from.empty(); --count) {
        QzTransaction* moved = toUndoList ? from.front() : from.back();
        const char* format =
            toUndoList ? "\tRedo transaction (%d): %s." : "\tUndo transaction (%d): %s.";
        if (!ApplyRecordingInverse(moved, format, toUndoList ? 1 : 2)) {
            LogLine(FormatString("\tFailed to put back transaction (%d) of a refused chain.",
                                 moved->ID()));
            return;
        }
        toUndoList ? from.pop_front() : from.pop_back();
        delete moved;
    }
}

bool QzTransactionDoc::Redo() {
    if (undoRedo_) {
        return false;
    }
    FlagScope running(undoRedo_);
    _EndTransaction(1, false);
    if (redoList_.empty()) {
        return false;
    }
    LogLine("{");
    ++changeCount_;
    bool applied = true;
    bool redidPlain = false;
    int redone = 0;
    while (!redoList_.empty()) {
        QzTransaction* transaction = redoList_.front();
        // A chain is one plain transaction with the transparent ones behind it, so the loop ends
        // before a second plain one. From 2, 3, 4 with only 2 plain, all three are redone.
        if (!transaction->Transparent() && redidPlain) {
            break;
        }
        if (!ApplyRecordingInverse(transaction, "\tRedo transaction (%d): %s.", 1)) {
            applied = false;
            break;
        }
        ++redone;
        redidPlain = redidPlain || !transaction->Transparent();
        redoList_.pop_front();
        delete transaction;
    }
    if (!applied) {
        // Likewise a refused redo undoes again what it had redone.
        ReturnChain(redone, false);
    }
    LogLine("}");
    return applied;
}

// Oldest first, with the open transaction last.
std::vector<std::string> QzTransactionDoc::UndoTransNames() const {
    std::vector<std::string> names;
    names.reserve(undoList_.size() + 1);
    for (const QzTransaction* transaction : undoList_) {
        names.push_back(TransactionText(transaction));
    }
    if (openTransaction_ != nullptr) {
        names.push_back(TransactionText(openTransaction_));
    }
    return names;
}

// The next transaction to redo comes first.
std::vector<std::string> QzTransactionDoc::RedoTransNames() const {
    std::vector<std::string> names;
    names.reserve(redoList_.size());
    for (const QzTransaction* transaction : redoList_) {
        names.push_back(TransactionText(transaction));
    }
    return names;
}

// The format must take the id, the number of entries and the name, in that order: id 7 with 3
// entries shows as (7-3).
void QzTransactionDoc::LogDeleteTransaction(const char* format, const QzTransaction* transaction) {
    LogLine(FormatString(format, transaction->ID(), transaction->NumberOfEntries(),
                         transaction->Name().c_str()));
}

void QzTransactionDoc::_ClearUndos() {
    if (undoRedo_) {
        return;
    }
    // The open transaction joins the list first, so it is cleared with the others.
    _EndTransaction(1, false);
    LogLine("\tClear Undos {");
    while (!undoList_.empty()) {
        QzTransaction* oldest = undoList_.front();
        undoList_.pop_front();
        LogDeleteTransaction("\t\tDelete transaction (%d-%d): %s.", oldest);
        delete oldest;
    }
    LogLine("\t}");
    _ClearRedos();
}

void QzTransactionDoc::_ClearRedos() {
    if (undoRedo_) {
        return;
    }
    LogLine("\tClear Redos {");
    while (!redoList_.empty()) {
        QzTransaction* last = redoList_.back();
        redoList_.pop_back();
        LogDeleteTransaction("\t\tDelete transaction (%d-%d): %s.", last);
        delete last;
    }
    LogLine("\t}");
}

// ---------------------------------------------------------------- QzAutoBeginEndTransaction

QzAutoBeginEndTransaction::QzAutoBeginEndTransaction(QzTransactionDoc* document, const char* name,
                                                     bool transparent, bool autoEnd)
    : document(document), autoEnd(autoEnd), transactionId(0), succeeded(false) {
    if (document != nullptr) {
        document->_BeginTransaction(name, 0, transparent, true);
        // The transaction just begun is open, so this answers its id.
        transactionId = document->RecentTransaction(nullptr);
    }
}

QzAutoBeginEndTransaction::~QzAutoBeginEndTransaction() {
    if (!autoEnd || document == nullptr) {
        return;
    }
    try {
        // Ending comes first so that the abort finds the transaction on the undo list and, with
        // nothing open, records no inverse.
        document->_EndTransaction(1, false);
        if (!succeeded) {
            // Unless succeeded was set meanwhile, this rolls back the transaction and any later
            // ones on the undo list.
            document->AbortTransactionsFrom(transactionId, false);
        }
    } catch (...) {
        // A destructor must not throw; the transaction then stays on the undo list.
    }
}
