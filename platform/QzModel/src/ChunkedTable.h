// Values by tag in chunks of consecutive tags shared between copies: the record tables of
// partitions and the version tables of marks. Nothing here fails but allocation.
#pragma once

#include "QzModel/PK_types.h"

#include <array>
#include <map>
#include <memory>

namespace qzmodel {

// Values by tag (a partition's records, a mark's record versions), in chunks of consecutive
// tags shared between copies: copying the table copies chunk pointers, and a change copies only
// the chunk it touches. So a mark (which keeps the table) costs nothing and the first change
// after it little. A value equal to T{} (null, 0) is an empty slot.
template <class T>
class ChunkedTable {
public:
    const T* Find(PK_ENTITY_t tag) const {
        auto chunk = chunks_.find(tag / kChunkSize);
        if (chunk == chunks_.end())
            return nullptr;
        const T& slot = chunk->second->slots[tag % kChunkSize];
        return slot ? &slot : nullptr;
    }
    void Set(PK_ENTITY_t tag, T value) {
        Chunk& chunk = Writable(tag / kChunkSize);
        T& slot = chunk.slots[tag % kChunkSize];
        if (!slot) {
            ++chunk.count;
            ++size_;
        }
        slot = std::move(value);
    }
    void Erase(PK_ENTITY_t tag) {
        if (!Find(tag))
            return;
        int index = tag / kChunkSize;
        Chunk& chunk = Writable(index);
        chunk.slots[tag % kChunkSize] = T{};
        --size_;
        if (--chunk.count == 0)
            chunks_.erase(index);
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    // Calls visit(tag, value) in ascending tag order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [index, chunk] : chunks_)
            for (int i = 0; i < kChunkSize; ++i)
                if (chunk->slots[i])
                    visit(index * kChunkSize + i, chunk->slots[i]);
    }
    // Calls visit(tag, now, before) in ascending tag order for every tag whose value differs
    // between `before` and this table (T{}: not there). Shared chunks are skipped, so two tables
    // a few changes apart are compared in time proportional to the changes.
    template <class Visit>
    void ForEachDifference(const ChunkedTable& before, Visit visit) const {
        static const T none{};
        auto now = chunks_.begin(), old = before.chunks_.begin();
        while (now != chunks_.end() || old != before.chunks_.end()) {
            bool takeNow =
                old == before.chunks_.end() || (now != chunks_.end() && now->first <= old->first);
            bool takeOld =
                now == chunks_.end() || (old != before.chunks_.end() && old->first <= now->first);
            int index = takeNow ? now->first : old->first;
            if (!(takeNow && takeOld && now->second == old->second))
                for (int i = 0; i < kChunkSize; ++i) {
                    const T& a = takeNow ? now->second->slots[i] : none;
                    const T& b = takeOld ? old->second->slots[i] : none;
                    if (a != b)
                        visit(index * kChunkSize + i, a, b);
                }
            if (takeNow)
                ++now;
            if (takeOld)
                ++old;
        }
    }

private:
    static constexpr int kChunkSize = 64;
    struct Chunk {
        std::array<T, kChunkSize> slots{};
        int count = 0;
    };
    Chunk& Writable(int index) {
        std::shared_ptr<Chunk>& chunk = chunks_[index];
        if (!chunk)
            chunk = std::make_shared<Chunk>();
        else if (chunk.use_count() > 1)
            chunk = std::make_shared<Chunk>(*chunk);  // shared with a mark: copy before writing
        return *chunk;
    }
    std::map<int, std::shared_ptr<Chunk>> chunks_;
    size_t size_ = 0;
};

}  // namespace qzmodel
