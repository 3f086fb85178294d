// Values by tag in chunks of consecutive tags, the chunks grouped in pages, both shared between
// copies: the record tables of partitions and the version tables of marks. Nothing here fails
// but allocation.
#pragma once

#include "QzModel/PK_types.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace qzmodel {

// Copying a table copies its page index (one pointer per 4096 tags), and a change copies only
// the page and the chunk it touches, so a mark (which keeps the table) costs next to nothing and
// the first change after it little, however large the table. A value equal to T{} (null, 0) is
// an empty slot.
template <class T>
class ChunkedTable {
public:
    const T* Find(PK_ENTITY_t tag) const {
        const Page* page = PageAt(tag / kPageTags);
        if (!page)
            return nullptr;
        const Chunk* chunk = page->chunks[ChunkIndex(tag)].get();
        if (!chunk)
            return nullptr;
        const T& slot = chunk->slots[tag % kChunkSize];
        return slot ? &slot : nullptr;
    }
    void Set(PK_ENTITY_t tag, T value) {
        Page& page = WritablePage(tag / kPageTags);
        Chunk& chunk = WritableChunk(page, ChunkIndex(tag));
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
        const int pageIndex = tag / kPageTags;
        Page& page = WritablePage(pageIndex);
        Chunk& chunk = WritableChunk(page, ChunkIndex(tag));
        chunk.slots[tag % kChunkSize] = T{};
        --size_;
        if (--chunk.count > 0)
            return;
        page.chunks[ChunkIndex(tag)].reset();
        if (--page.count == 0)
            pages_.erase(LowerBound(pageIndex));
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    // Calls visit(tag, value) in ascending tag order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [index, page] : pages_)
            for (int c = 0; c < kChunksPerPage; ++c)
                if (const Chunk* chunk = page->chunks[c].get())
                    for (int i = 0; i < kChunkSize; ++i)
                        if (chunk->slots[i])
                            visit(TagOf(index, c, i), chunk->slots[i]);
    }
    // Calls visit(tag, now, before) in ascending tag order for every tag whose value differs
    // between `before` and this table (T{}: not there). Shared pages and chunks are skipped, so
    // two tables a few changes apart are compared in time proportional to the changes.
    template <class Visit>
    void ForEachDifference(const ChunkedTable& before, Visit visit) const {
        static const Page none{};
        auto now = pages_.begin(), old = before.pages_.begin();
        while (now != pages_.end() || old != before.pages_.end()) {
            bool takeNow =
                old == before.pages_.end() || (now != pages_.end() && now->first <= old->first);
            bool takeOld =
                now == pages_.end() || (old != before.pages_.end() && old->first <= now->first);
            int index = takeNow ? now->first : old->first;
            const Page& a = takeNow ? *now->second : none;
            const Page& b = takeOld ? *old->second : none;
            if (&a != &b)
                ComparePages(index, a, b, visit);
            if (takeNow)
                ++now;
            if (takeOld)
                ++old;
        }
    }

private:
    static constexpr int kChunkSize = 64;
    static constexpr int kChunksPerPage = 64;
    static constexpr int kPageTags = kChunkSize * kChunksPerPage;
    struct Chunk {
        std::array<T, kChunkSize> slots{};
        int count = 0;
    };
    struct Page {
        std::array<std::shared_ptr<Chunk>, kChunksPerPage> chunks{};
        int count = 0;
    };
    using Pages = std::vector<std::pair<int, std::shared_ptr<Page>>>;  // ascending index

    static int ChunkIndex(PK_ENTITY_t tag) { return (tag / kChunkSize) % kChunksPerPage; }
    static PK_ENTITY_t TagOf(int page, int chunk, int slot) {
        return page * kPageTags + chunk * kChunkSize + slot;
    }
    template <class Visit>
    static void ComparePages(int index, const Page& a, const Page& b, Visit& visit) {
        static const T empty{};
        for (int c = 0; c < kChunksPerPage; ++c) {
            const Chunk *x = a.chunks[c].get(), *y = b.chunks[c].get();
            if (x == y)
                continue;
            for (int i = 0; i < kChunkSize; ++i) {
                const T& p = x ? x->slots[i] : empty;
                const T& q = y ? y->slots[i] : empty;
                if (p != q)
                    visit(TagOf(index, c, i), p, q);
            }
        }
    }
    typename Pages::const_iterator LowerBound(int index) const {
        return std::lower_bound(pages_.begin(), pages_.end(), index,
                                [](const auto& page, int i) { return page.first < i; });
    }
    typename Pages::iterator LowerBound(int index) {
        return std::lower_bound(pages_.begin(), pages_.end(), index,
                                [](const auto& page, int i) { return page.first < i; });
    }
    const Page* PageAt(int index) const {
        auto found = LowerBound(index);
        return found != pages_.end() && found->first == index ? found->second.get() : nullptr;
    }
    // Shared with a copy: copied before writing.
    Page& WritablePage(int index) {
        auto found = LowerBound(index);
        if (found == pages_.end() || found->first != index)
            found = pages_.insert(found, {index, std::make_shared<Page>()});
        else if (found->second.use_count() > 1)
            found->second = std::make_shared<Page>(*found->second);
        return *found->second;
    }
    static Chunk& WritableChunk(Page& page, int index) {
        std::shared_ptr<Chunk>& chunk = page.chunks[index];
        if (!chunk) {
            chunk = std::make_shared<Chunk>();
            ++page.count;
        } else if (chunk.use_count() > 1) {
            chunk = std::make_shared<Chunk>(*chunk);
        }
        return *chunk;
    }
    Pages pages_;
    size_t size_ = 0;
};

}  // namespace qzmodel
