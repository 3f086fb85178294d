// The in-memory cache of record versions beside the mark deltas; see RecordVersionCache.h.
// Only memory allocation can fail here (std::bad_alloc, turned into memory_full by the caller).
#include "RecordVersionCache.h"

#include <iterator>

namespace qzmodel {

void RecordVersionCache::Put(PK_ENTITY_t tag, int version, RecordPtr record, size_t weight) {
    uint64_t key = VersionKey(tag, version);
    // An older entry under this key, pinned or not, has to go first: emplace would not replace it
    // in index_, and its weight would stay in bytes_.
    Erase(tag, version);
    keyOfRecord_[record.get()] = key;
    recent_.push_front(Entry{key, std::move(record), weight});
    index_.emplace(key, recent_.begin());
    bytes_ += weight;
    // A record heavier than the whole capacity is dropped again right here, so a Find straight
    // after Put may return null.
    Trim();
}

void RecordVersionCache::PutPinned(PK_ENTITY_t tag, int version, RecordPtr record) {
    uint64_t key = VersionKey(tag, version);
    Erase(tag, version);
    keyOfRecord_[record.get()] = key;
    // Pinned records add nothing to bytes_ and are not in recent_, so Trim cannot drop them.
    pinned_[key] = std::move(record);
}

void RecordVersionCache::Unpin(PK_ENTITY_t tag, int version, size_t weight) {
    auto found = pinned_.find(VersionKey(tag, version));
    if (found == pinned_.end())
        return;
    RecordPtr record = std::move(found->second);
    pinned_.erase(found);
    Put(tag, version, std::move(record), weight);
}

RecordPtr RecordVersionCache::Find(PK_ENTITY_t tag, int version) {
    const uint64_t key = VersionKey(tag, version);
    auto found = index_.find(key);
    if (found == index_.end()) {
        auto pinned = pinned_.find(key);
        return pinned == pinned_.end() ? nullptr : pinned->second;
    }
    // splice relinks the node without invalidating iterators, so the one held in index_ stays
    // good.
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->record;
}

bool RecordVersionCache::VersionOf(PK_ENTITY_t tag, const RecordPtr& record, int* version) const {
    auto found = keyOfRecord_.find(record.get());
    // The key holds the tag in its upper 32 bits and the version in the lower: tag 5, version 3 is
    // 0x500000003. A record known under another tag is no match.
    if (found == keyOfRecord_.end() || static_cast<PK_ENTITY_t>(found->second >> 32) != tag)
        return false;
    *version = static_cast<int>(found->second & 0xffffffffu);
    return true;
}

void RecordVersionCache::Erase(PK_ENTITY_t tag, int version) {
    const uint64_t key = VersionKey(tag, version);
    auto found = index_.find(key);
    if (found != index_.end())
        Drop(found->second);
    auto pinned = pinned_.find(key);
    if (pinned == pinned_.end())
        return;
    auto reverse = keyOfRecord_.find(pinned->second.get());
    // The same record may since have been stored under another key; that newer entry must survive,
    // so only a matching one is removed.
    if (reverse != keyOfRecord_.end() && reverse->second == key)
        keyOfRecord_.erase(reverse);
    pinned_.erase(pinned);
}

void RecordVersionCache::Drop(std::list<Entry>::iterator entry) {
    auto reverse = keyOfRecord_.find(entry->record.get());
    if (reverse != keyOfRecord_.end() && reverse->second == entry->key)
        keyOfRecord_.erase(reverse);
    // The entry's fields are needed up to here, so the list node goes last.
    bytes_ -= entry->weight;
    index_.erase(entry->key);
    recent_.erase(entry);
}

void RecordVersionCache::Clear() {
    recent_.clear();
    index_.clear();
    pinned_.clear();
    keyOfRecord_.clear();
    bytes_ = 0;
}

void RecordVersionCache::SetCapacity(size_t bytes) {
    capacity_ = bytes;
    Trim();
}

void RecordVersionCache::Trim() {
    // The least recently used entries are at the back. With capacity 100 and weights 60, then 50,
    // the 60 goes and 50 remain.
    while (bytes_ > capacity_ && !recent_.empty())
        Drop(std::prev(recent_.end()));
}

}  // namespace qzmodel
