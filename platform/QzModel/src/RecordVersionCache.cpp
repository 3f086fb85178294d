// The in-memory cache of record versions beside the mark deltas; see RecordVersionCache.h.
// Only memory allocation can fail here (std::bad_alloc, turned into memory_full by the caller).
#include "RecordVersionCache.h"

namespace qzmodel {

void RecordVersionCache::Put(PK_ENTITY_t tag, int version, RecordPtr record, size_t weight) {
  uint64_t key = KeyOf(tag, version);
  auto found = index_.find(key);
  if (found != index_.end()) {
    bytes_ -= found->second->weight;
    recent_.erase(found->second);
    index_.erase(found);
  }
  recent_.push_front(Entry{key, std::move(record), weight});
  index_.emplace(key, recent_.begin());
  bytes_ += weight;
  Trim();
}

RecordPtr RecordVersionCache::Find(PK_ENTITY_t tag, int version) {
  auto found = index_.find(KeyOf(tag, version));
  if (found == index_.end()) return nullptr;
  recent_.splice(recent_.begin(), recent_, found->second);
  return found->second->record;
}

void RecordVersionCache::Clear() {
  recent_.clear();
  index_.clear();
  bytes_ = 0;
}

void RecordVersionCache::SetCapacity(size_t bytes) {
  capacity_ = bytes;
  Trim();
}

void RecordVersionCache::Trim() {
  while (bytes_ > capacity_ && !recent_.empty()) {
    bytes_ -= recent_.back().weight;
    index_.erase(recent_.back().key);
    recent_.pop_back();
  }
}

}  // namespace qzmodel
