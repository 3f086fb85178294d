// Record versions written to or read from mark deltas, kept in memory so that a goto reuses
// them instead of decoding the deltas again. Bounded by the encoded size of what it holds, the
// least recently used going first; versions not written yet are pinned and never evicted (the
// deltas bound them). Nothing here fails.
#pragma once

#include "EntityRecords.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace qzmodel {

inline uint64_t VersionKey(PK_ENTITY_t tag, int version) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(tag)) << 32) |
           static_cast<uint32_t>(version);
}
inline PK_ENTITY_t TagOfKey(uint64_t key) {
    return static_cast<PK_ENTITY_t>(key >> 32);
}
inline int VersionOfKey(uint64_t key) {
    return static_cast<int>(key & 0xffffffffu);
}

class RecordVersionCache {
public:
    static constexpr size_t kDefaultCapacityBytes = size_t{64} << 20;

    // weight: the size of the record's encoded form, a fair measure of what it holds.
    void Put(PK_ENTITY_t tag, int version, RecordPtr record, size_t weight);
    // Held until Unpin (once it is written, with its real weight) or Erase.
    void PutPinned(PK_ENTITY_t tag, int version, RecordPtr record);
    void Unpin(PK_ENTITY_t tag, int version, size_t weight);
    RecordPtr Find(PK_ENTITY_t tag, int version);  // null when not held
    // The version under which this very record of tag is held; false when it is not held.
    bool VersionOf(PK_ENTITY_t tag, const RecordPtr& record, int* version) const;
    void Erase(PK_ENTITY_t tag, int version);
    void Clear();
    void SetCapacity(size_t bytes);
    size_t Capacity() const { return capacity_; }
    size_t size() const { return index_.size() + pinned_.size(); }
    size_t bytes() const { return bytes_; }  // of the versions that may be evicted

private:
    struct Entry {
        uint64_t key;
        RecordPtr record;
        size_t weight;
    };
    void Trim();
    void Drop(std::list<Entry>::iterator entry);

    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
    std::unordered_map<uint64_t, RecordPtr> pinned_;
    std::unordered_map<const Record*, uint64_t> keyOfRecord_;  // the newest key of each record
    size_t bytes_ = 0;
    size_t capacity_ = kDefaultCapacityBytes;
};

}  // namespace qzmodel
