// QzEntityRecord<T>: a stored entity pointer together with the id the entity had when it was
// stored, so that a pointer whose object died (and whose address may hold a new entity) is
// never taken for the old one. Tests answer false for such a record; nothing throws.
#pragma once

#include "entity/QzTransactionDoc.h"
#include "entity/QzTransactionalEntity.h"
#include "kernel/QzModeler.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

template <class T>
class QzEntityRecord {
public:
    QzEntityRecord() = default;
    // Reads the id and the registry slot now: the entity must be alive when it is recorded.
    explicit QzEntityRecord(T* entity)
        : entity_(entity),
          id_(entity != nullptr ? entity->UUID() : 0),
          slot_(QzModeler::RegistrySlot(entity)) {}

    T* Get() const { return entity_; }
    std::int64_t Id() const { return id_; }
    bool IsNull() const { return entity_ == nullptr; }
    // Whether this is the record of `entity`: the same address, still registered under the
    // recorded id. A dead entry matches nothing, so neither a pointer to the destroyed entity
    // nor a new entity made at its address is taken for it; `entity` is never followed.
    bool Is(const void* entity) const { return entity_ != nullptr && entity_ == entity && Live(); }

    // Registered under the recorded id (undone entities included).
    bool Live() const { return QzModeler::IsLiveEntity(entity_, id_, slot_); }
    // Live and, for a transactional entity, not undone.
    bool Valid() const {
        if (!Live()) {
            return false;
        }
        if constexpr (std::is_base_of_v<QzTransactionalEntity, T>) {
            return !entity_->Undone();
        } else {
            const auto* transactional = dynamic_cast<const QzTransactionalEntity*>(entity_);
            return transactional == nullptr || !transactional->Undone();
        }
    }

    // The entity when it is live, else null.
    T* LiveOrNull() const { return Live() ? entity_ : nullptr; }

private:
    T* entity_ = nullptr;
    std::int64_t id_ = 0;
    // Where the registry held the entity when it was recorded: liveness is tested there first.
    std::uint32_t slot_ = QzModeler::kNoRegistrySlot;
};

// Records of the given entities, in order; each must be alive.
template <class T>
std::vector<QzEntityRecord<T>> RecordsOf(const std::vector<T*>& entities) {
    return std::vector<QzEntityRecord<T>>(entities.begin(), entities.end());
}

// The entities of a list that are live and not undone, in list order.
template <class T>
std::vector<T*> ValidEntries(const std::vector<QzEntityRecord<T>>& records) {
    std::vector<T*> valid;
    for (const auto& record : records) {
        if (record.Valid()) {
            valid.push_back(record.Get());
        }
    }
    return valid;
}

// The record of a live entity; a dead pointer is never followed and matches no entry.
template <class T>
auto FindRecord(std::vector<QzEntityRecord<T>>& records, const void* entity) {
    return std::find_if(records.begin(), records.end(),
                        [entity](const QzEntityRecord<T>& record) { return record.Is(entity); });
}

// Deletes the entities of the entries that are still live; the entries stay.
template <class T>
void DeleteLiveEntries(const std::vector<QzEntityRecord<T>>& records) {
    for (const auto& record : records) {
        delete record.LiveOrNull();
    }
}

// Drops the entries whose entity is no longer live.
template <class T>
void EraseDeadRecords(std::vector<QzEntityRecord<T>>& records) {
    std::erase_if(records, [](const QzEntityRecord<T>& record) { return !record.Live(); });
}

enum class QzRemoval {
    Refused,   // not listed (a dead entity is listed nowhere)
    Recorded,  // logged as deleted in the open transaction: it stays listed, undone
    TakenOut   // taken out of the list; the caller may delete it
};

// The remove step that lists share: inside `document`'s open transaction the deletion is
// recorded and the entry stays; otherwise (no document, no open transaction) it is taken out.
template <class T>
QzRemoval RemoveListedEntity(std::vector<QzEntityRecord<T>>& records, T* entity,
                             QzTransactionDoc* document) {
    auto found = FindRecord(records, entity);
    if (entity == nullptr || found == records.end()) {
        return QzRemoval::Refused;
    }
    // Only a live entity is found, so following the pointer is safe.
    if (document != nullptr && document->OpenTransaction() != nullptr) {
        entity->SetOwnerDoc(document);
        if (document->LogDelete(entity)) {
            return QzRemoval::Recorded;
        }
    }
    records.erase(found);
    return QzRemoval::TakenOut;
}

template <class T>
bool IsRecorded(const std::vector<QzEntityRecord<T>>& records, const void* entity) {
    return std::any_of(records.begin(), records.end(),
                       [entity](const QzEntityRecord<T>& record) { return record.Is(entity); });
}
