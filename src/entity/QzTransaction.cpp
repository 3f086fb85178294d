// Transaction records: logging inserts, deletes and edits, applying a transaction to put its
// document back, and making deletions final. Apply answers false instead of throwing.
#include "entity/QzTransaction.h"

#include "entity/QzProperty.h"
#include "entity/QzTransactionDoc.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzEntityRegistry.h"
#include "entity/QzFormatString.h"
#include "entity/QzKernelServices.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

using QzKernelServices::LogLine;

// ---------------------------------------------------------------- QzTransactionEntry

QzTransactionEntry::QzTransactionEntry(QzTransactionalEntity* entity)
    : entity_(entity), entityId_(entity == nullptr ? 0 : entity->UUID()) {}

QzTransactionEntry::~QzTransactionEntry() {
    for (auto& [property, saved] : savedValues_) {
        delete saved;
    }
}

bool QzTransactionEntry::EntityIsLive() const {
    return QzEntityRegistry::IsLive(entity_, entityId_);
}

const QzProperty* QzTransactionEntry::SavedValue(const QzProperty* property) const {
    auto found = savedValues_.find(property);
    return found == savedValues_.end() ? nullptr : found->second;
}

void QzTransactionEntry::SetProperty(const QzProperty* property) {
    if (property == nullptr || savedValues_.count(property) != 0) {
        return;
    }
    // The copy is made before the slot so that a copy that throws leaves no empty slot behind.
    QzProperty* saved = property->Copy();
    try {
        savedValues_.emplace(property, saved);
    } catch (...) {
        delete saved;
        throw;
    }
}

void QzTransactionEntry::ApplyDelete(QzTransactionDoc* document, QzTransactionalEntity* entity) {
    if (kind_ != kInserted || entity != entity_ || !EntityIsLive()) {
        return;
    }
    entity->SetUndone(true);
    entity->SetOwnerDoc(document);
    if (document != nullptr && document->OpenTransaction() != nullptr) {
        document->OpenTransaction()->LogDelete(entity);
    }
}

void QzTransactionEntry::ApplyInsert(QzTransactionDoc* document, QzTransactionalEntity* entity) {
    if (kind_ != kDeleted || entity != entity_ || !EntityIsLive()) {
        return;
    }
    entity->SetUndone(false);
    entity->SetOwnerDoc(document);
    if (document != nullptr && document->OpenTransaction() != nullptr) {
        document->OpenTransaction()->LogInsert(entity);
    }
}

bool QzTransactionEntry::ApplyChange(QzTransactionDoc* document, QzTransactionalEntity* entity) {
    if (kind_ == kInserted || entity != entity_) {
        return true;
    }
    bool allPasted = true;
    for (auto& [property, saved] : savedValues_) {
        // A paste may end up destroying the entity (through what its notice records), so its
        // life is checked before each one.
        if (!EntityIsLive()) {
            break;
        }
        try {
            // The property is a member of the entity, which is not const.
            const_cast<QzProperty*>(property)->Paste(saved);
        } catch (...) {
            allPasted = false;
        }
    }
    return allPasted;
}

// ---------------------------------------------------------------- QzTransaction

std::atomic<int> QzTransaction::idCounter_{0};

int QzTransaction::getNewID() {
    return idCounter_.fetch_add(1) + 1;
}

int QzTransaction::getLastID() {
    return idCounter_.load();
}

QzTransaction::QzTransaction(int id) : id_(id == 0 ? getNewID() : id) {}

QzTransaction::~QzTransaction() {
    for (QzTransactionEntry* entry : entries_) {
        // No transaction that could bring the entity back remains once this one is gone.
        if (entry->kind_ == QzTransactionEntry::kDeleted && entry->EntityIsLive() &&
            entry->entity_->Undone()) {
            delete entry->entity_;
        }
    }
    for (QzTransactionEntry* entry : entries_) {
        delete entry;
    }
    if (mark_ != 0) {
        QzKernelServices::DeleteMark(mark_);
    }
}

QzTransaction::EntryPosition QzTransaction::FindEntryPosition(
    const QzTransactionalEntity* entity) const {
    auto found = index_.find(entity);
    // An entry about an object that died is never matched: a new entity at its address has
    // another id.
    if (found == index_.end() || (*found->second)->entityId_ != entity->UUID()) {
        return const_cast<std::list<QzTransactionEntry*>&>(entries_).end();
    }
    return found->second;
}

QzTransactionEntry* QzTransaction::FindEntry(const QzTransactionalEntity* entity) const {
    auto position = FindEntryPosition(entity);
    return position == entries_.end() ? nullptr : *position;
}

QzTransactionEntry* QzTransaction::AppendEntry(QzTransactionalEntity* entity,
                                               QzTransactionEntry::Kind kind) {
    auto* entry = new QzTransactionEntry(entity);
    entry->kind_ = kind;
    try {
        entries_.push_back(entry);
    } catch (...) {
        delete entry;
        throw;
    }
    try {
        index_[entity] = std::prev(entries_.end());
    } catch (...) {
        entries_.pop_back();
        delete entry;
        throw;
    }
    return entry;
}

void QzTransaction::EraseEntry(EntryPosition position) {
    QzTransactionEntry* entry = *position;
    auto indexed = index_.find(entry->entity_);
    if (indexed != index_.end() && indexed->second == position) {
        index_.erase(indexed);
    }
    entries_.erase(position);
    delete entry;
}

bool QzTransaction::HasObject(const QzTransactionalEntity* entity) const {
    return entity != nullptr && FindEntry(entity) != nullptr;
}

bool QzTransaction::LogInsert(QzTransactionalEntity* entity) {
    if (entity == nullptr) {
        return true;
    }
    auto position = FindEntryPosition(entity);
    if (position == entries_.end()) {
        AppendEntry(entity, QzTransactionEntry::kInserted);
    } else if ((*position)->kind_ == QzTransactionEntry::kDeleted) {
        // Deleted and brought back within this transaction: nothing to undo.
        EraseEntry(position);
    } else {
        (*position)->kind_ = QzTransactionEntry::kInserted;
    }
    entity->SetUndone(false);
    return true;
}

bool QzTransaction::LogDelete(QzTransactionalEntity* entity) {
    if (entity == nullptr) {
        return true;
    }
    auto position = FindEntryPosition(entity);
    if (position != entries_.end() && (*position)->kind_ == QzTransactionEntry::kInserted) {
        // Made and removed within this transaction: nothing needs to come back, so it goes now.
        const bool live = (*position)->EntityIsLive();
        EraseEntry(position);
        if (live) {
            delete entity;
        }
        return true;
    }
    if (position == entries_.end()) {
        AppendEntry(entity, QzTransactionEntry::kDeleted);
    } else {
        (*position)->kind_ = QzTransactionEntry::kDeleted;
        entries_.splice(entries_.end(), entries_, position);
    }
    entity->SetUndone(true);
    return true;
}

bool QzTransaction::LogModify(QzTransactionalEntity* entity, const QzProperty* property) {
    if (entity == nullptr) {
        return true;
    }
    QzTransactionEntry* entry = FindEntry(entity);
    if (entry == nullptr) {
        entry = AppendEntry(entity, QzTransactionEntry::kModified);
    }
    entry->SetProperty(property);
    return true;
}

bool QzTransaction::ApplyEntries(QzTransactionDoc* document) {
    // Walks a copy of the list; a step may destroy an entity (through what the open transaction
    // records), so every step checks the entry's entity for life before it touches it.
    std::vector<QzTransactionEntry*> entries(entries_.begin(), entries_.end());
    for (QzTransactionEntry* entry : entries) {
        entry->ApplyDelete(document, entry->entity_);
    }
    for (QzTransactionEntry* entry : entries) {
        entry->ApplyInsert(document, entry->entity_);
    }
    bool allPasted = true;
    for (QzTransactionEntry* entry : entries) {
        allPasted = entry->ApplyChange(document, entry->entity_) && allPasted;
    }
    return allPasted;
}

bool QzTransaction::Apply(QzTransactionDoc* document) {
    try {
        // The partition goes first: when the kernel refuses the mark, the entities still match
        // the partition as it is, so nothing else may change.
        if (mark_ != 0 && !QzKernelServices::GotoMark(mark_)) {
            LogLine(
                FormatString("\tFailed to roll the partition to the mark of transaction (%d): %s.",
                             id_, name_.c_str()));
            return false;
        }
        if (ApplyEntries(document)) {
            return true;
        }
        LogLine(FormatString("\tFailed to restore a saved value of transaction (%d): %s.", id_,
                             name_.c_str()));
        return false;
    } catch (const std::exception& failure) {
        LogLine(FormatString("\tFailed to apply transaction (%d): %s (%s).", id_, name_.c_str(),
                             failure.what()));
    } catch (...) {
        LogLine(FormatString("\tFailed to apply transaction (%d): %s.", id_, name_.c_str()));
    }
    return false;
}
