// Mark deltas through the host's delta callbacks. A mark's delta holds the tags gone and the
// records changed since the partition's previous mark (a version an older delta holds is not
// written again); a goto changes only the records that differ from a state held in memory,
// taking them from the cache of record versions or reading them back from the deltas that
// hold them. A callback's refusal fails the PK call with delta_failed, changing nothing.
#include "MarkDeltas.h"

#include "EntityTable.h"
#include "RecordCodec.h"

#include <algorithm>
#include <map>
#include <set>

namespace qzmodel {

namespace {

constexpr int kChunk = 1 << 16;

const PK_DELTA_frustrum_t& Callbacks() {
    return CurrentSession().deltaCallbacks;
}

void Check(PK_ERROR_code_t code) {
    if (code != 0)
        Fail(PK_ERROR_delta_failed);
}

// One record version as a delta holds it: encoded on its own, so that merging and skipping
// need no decoding.
struct StoredRecord {
    PK_ENTITY_t tag = 0;
    int version = 0;
    std::string blob;
};

// A delta as stored: the tags alive at the previous mark and gone at this one, then the record
// versions it holds. Which versions make up each mark is kept beside the chain (MarkDelta).
struct DeltaImage {
    std::vector<PK_ENTITY_t> removed;
    std::vector<StoredRecord> records;
};

// The stored form: the byte count first, so the reader knows how much to ask for.
PK_DELTA_t WriteDelta(PK_PMARK_t pmark, const std::string& bytes) {
    PK_DELTA_t delta = 0;
    Check(Callbacks().open_for_write_fn(pmark, &delta));
    try {
        char size[8];
        unsigned long long n = bytes.size();
        for (int i = 0; i < 8; ++i)
            size[i] = char((n >> (8 * i)) & 0xff);
        Check(Callbacks().write_fn(delta, 8, size));
        for (size_t at = 0; at < bytes.size(); at += kChunk) {
            int n = static_cast<int>(std::min<size_t>(kChunk, bytes.size() - at));
            Check(Callbacks().write_fn(delta, n, bytes.data() + at));
        }
        Check(Callbacks().close_fn(delta));
    } catch (...) {
        Callbacks().close_fn(delta);
        Callbacks().delete_fn(delta);
        throw;
    }
    return delta;
}

std::string ReadDelta(PK_DELTA_t delta) {
    Check(Callbacks().open_for_read_fn(delta));
    std::string bytes;
    try {
        char size[8];
        Check(Callbacks().read_fn(delta, 8, size));
        unsigned long long n = 0;
        for (int i = 0; i < 8; ++i)
            n |= static_cast<unsigned long long>(static_cast<unsigned char>(size[i])) << (8 * i);
        if (n > (1ull << 40))
            Fail(PK_ERROR_delta_failed);
        bytes.resize(static_cast<size_t>(n));
        for (size_t at = 0; at < bytes.size(); at += kChunk) {
            int chunk = static_cast<int>(std::min<size_t>(kChunk, bytes.size() - at));
            Check(Callbacks().read_fn(delta, chunk, bytes.data() + at));
        }
    } catch (...) {
        Callbacks().close_fn(delta);
        throw;
    }
    Check(Callbacks().close_fn(delta));
    return bytes;
}

std::string EncodeImage(const DeltaImage& image) {
    Encoder out(false);
    out.Int(static_cast<long long>(image.removed.size()));
    for (PK_ENTITY_t tag : image.removed)
        out.Int(tag);
    out.Int(static_cast<long long>(image.records.size()));
    for (const StoredRecord& record : image.records) {
        out.Int(record.tag);
        out.Int(record.version);
        out.Bytes(record.blob);
    }
    return out.bytes();
}

DeltaImage ReadImage(PK_DELTA_t delta) {
    std::string bytes = ReadDelta(delta);
    Decoder in(bytes, false);
    DeltaImage image;
    try {
        long long removed = in.Int();
        if (removed < 0)
            Fail(PK_ERROR_corrupt_file);
        for (long long i = 0; i < removed; ++i)
            image.removed.push_back(in.Int32());
        long long n = in.Int();
        if (n < 0)
            Fail(PK_ERROR_corrupt_file);
        for (long long i = 0; i < n; ++i) {
            StoredRecord record;
            record.tag = in.Int32();
            record.version = in.Int32();
            record.blob = in.Bytes();
            image.records.push_back(std::move(record));
        }
    } catch (const PkFailure&) {
        Fail(PK_ERROR_delta_failed);
    }
    return image;
}

size_t LinkOf(const Partition& partition, PK_PMARK_t pmark) {
    for (size_t i = 0; i < partition.chain.size(); ++i)
        if (partition.chain[i].mark == pmark)
            return i;
    Fail(PK_ERROR_bad_pmark, pmark);
}

// Whether a record version is still wanted after link i: by a later mark (which may use an
// older version again, after a goto back), or by the partition's current state, which the next
// mark will most likely keep.
bool UsedAfter(const Partition& partition, size_t i, PK_ENTITY_t tag, int version) {
    for (size_t k = i + 1; k < partition.chain.size(); ++k) {
        const int* used = partition.chain[k].versions.Find(tag);
        if (used && *used == version)
            return true;
    }
    const RecordPtr* current = partition.state->records.Find(tag);
    return current && *current == CurrentSession().recordVersions.Find(tag, version);
}

// Folds link i into link i + 1: the record versions of i still wanted, and the
// tags gone at either that are not alive at i + 1. Versions no mark uses go, from the cache too.
void MergeIntoNext(Partition& partition, size_t i) {
    MarkDelta& next = partition.chain[i + 1];
    DeltaImage older = ReadImage(partition.chain[i].delta);
    DeltaImage newer = ReadImage(next.delta);
    std::vector<std::pair<PK_ENTITY_t, int>> dropped;
    for (StoredRecord& record : older.records) {
        if (UsedAfter(partition, i, record.tag, record.version))
            newer.records.push_back(std::move(record));
        else
            dropped.emplace_back(record.tag, record.version);
    }
    std::set<PK_ENTITY_t> removed(newer.removed.begin(), newer.removed.end());
    removed.insert(older.removed.begin(), older.removed.end());
    newer.removed.clear();
    for (PK_ENTITY_t tag : removed)
        if (!next.versions.Find(tag))
            newer.removed.push_back(tag);
    PK_DELTA_t merged = WriteDelta(next.mark, EncodeImage(newer));
    Callbacks().delete_fn(next.delta);
    Callbacks().delete_fn(partition.chain[i].delta);
    next.delta = merged;
    partition.chain.erase(partition.chain.begin() + static_cast<long>(i));
    // A dropped version is in no delta any more, so no later mark may use it from the cache.
    for (const auto& [tag, version] : dropped)
        CurrentSession().recordVersions.Erase(tag, version);
}

}  // namespace

void WriteMarkDelta(PK_PMARK_t pmark, Partition& partition) {
    // Nothing changed since a deleted newest mark: its delta describes this mark exactly.
    if (!partition.chain.empty() && partition.chain.back().mark == 0 &&
        partition.state == partition.lastMarked) {
        partition.chain.back().mark = pmark;
        return;
    }
    Session& session = CurrentSession();
    const PartitionState& now = *partition.state;
    static const PartitionState empty;
    const PartitionState& before = partition.lastMarked ? *partition.lastMarked : empty;
    auto find = [&](PK_ENTITY_t tag) -> const Record* {
        const RecordPtr* found = now.records.Find(tag);
        return found ? found->get() : nullptr;
    };
    MarkDelta link;
    link.mark = pmark;
    link.version = session.deltaVersion + 1;
    // Only the records that differ from the previous mark are visited (shared chunks are
    // skipped) and encoded; the versions start as the previous mark's.
    if (!partition.chain.empty())
        link.versions = partition.chain.back().versions;
    DeltaImage image;
    std::vector<RecordPtr> written;
    now.records.ForEachDifference(before.records,
                                  [&](PK_ENTITY_t tag, const RecordPtr& record, const RecordPtr&) {
                                      if (!record) {
                                          image.removed.push_back(tag);
                                          link.versions.Erase(tag);
                                          return;
                                      }
                                      // A version an older delta holds (back after a goto): used
                                      // again, not written again.
                                      int version = 0;
                                      if (session.recordVersions.VersionOf(tag, record, &version)) {
                                          link.versions.Set(tag, version);
                                          return;
                                      }
                                      Encoder blob(false);
                                      EncodeRecord(blob, tag, *record, find);
                                      image.records.push_back({tag, link.version, blob.bytes()});
                                      written.push_back(record);
                                      link.versions.Set(tag, link.version);
                                  });
    link.delta = WriteDelta(pmark, EncodeImage(image));
    session.deltaVersion = link.version;
    for (size_t i = 0; i < written.size(); ++i)
        session.recordVersions.Put(image.records[i].tag, link.version, written[i],
                                   image.records[i].blob.size());
    partition.chain.push_back(std::move(link));
    partition.lastMarked = partition.state;
    // Links of deleted marks waiting for a successor hand their records on now.
    while (partition.chain.size() >= 2 && partition.chain[partition.chain.size() - 2].mark == 0)
        MergeIntoNext(partition, partition.chain.size() - 2);
}

namespace {

constexpr size_t kRebuiltStatesHeld = 4;

// The link whose delta holds a record version: the first one numbered at or above it.
size_t LinkOfVersion(const Partition& partition, int version, PK_ENTITY_t tag) {
    auto found = std::lower_bound(partition.chain.begin(), partition.chain.end(), version,
                                  [](const MarkDelta& link, int v) { return link.version < v; });
    if (found == partition.chain.end())
        Fail(PK_ERROR_delta_failed, tag);
    return static_cast<size_t>(found - partition.chain.begin());
}

// Reads the missing record versions back from the deltas that hold them and puts them into
// `state` (which holds every other record of the target already) and into the cache.
void DecodeMissing(const Partition& partition, PK_PARTITION_t owner,
                   const std::vector<std::pair<PK_ENTITY_t, int>>& missing, PartitionState& state) {
    std::map<size_t, std::map<PK_ENTITY_t, int>> byLink;
    for (const auto& [tag, version] : missing)
        byLink[LinkOfVersion(partition, version, tag)].emplace(tag, version);
    std::vector<DecodedRecord> decoded;
    std::vector<std::pair<int, size_t>> versionAndWeight;
    for (auto& [link, wanted] : byLink) {
        DeltaImage image = ReadImage(partition.chain[link].delta);
        for (const auto& [tag, version, blob] : image.records) {
            auto want = wanted.find(tag);
            if (want == wanted.end() || want->second != version)
                continue;
            Decoder in(blob, false);
            try {
                decoded.push_back(DecodeRecord(in));
            } catch (const PkFailure&) {
                Fail(PK_ERROR_delta_failed, tag);
            }
            if (decoded.back().tag != tag)
                Fail(PK_ERROR_delta_failed, tag);
            versionAndWeight.emplace_back(want->second, blob.size());
            wanted.erase(want);
        }
        if (!wanted.empty())
            Fail(PK_ERROR_delta_failed, wanted.begin()->first);
    }
    auto heldBody = [&](PK_ENTITY_t body) -> const BodyData* {
        const RecordPtr* found = state.records.Find(body);
        return found ? (*found)->As<BodyData>() : nullptr;
    };
    std::vector<std::pair<PK_ENTITY_t, Record>> resolved;
    try {
        resolved = ResolveRecords(std::move(decoded), nullptr, nullptr, heldBody);
    } catch (const PkFailure&) {
        Fail(PK_ERROR_delta_failed);
    }
    Session& session = CurrentSession();
    for (size_t i = 0; i < resolved.size(); ++i) {
        auto& [tag, record] = resolved[i];
        record.partition = owner;
        auto shared = std::make_shared<const Record>(std::move(record));
        session.recordVersions.Put(tag, versionAndWeight[i].first, shared,
                                   versionAndWeight[i].second);
        state.records.Set(tag, std::move(shared));
    }
}

// The state at link, made from a state held in memory (the newest mark's, or one rebuilt for a
// mark nearer in the chain) by changing only the records whose versions differ: from the cache
// when it still holds them, else decoded from the deltas.
std::shared_ptr<const PartitionState> RebuildMarkState(const Partition& partition, size_t link,
                                                       PK_PMARK_t pmark) {
    size_t baseLink = partition.chain.size() - 1;
    const PartitionState* base = partition.lastMarked.get();
    auto distance = [&](size_t other) {
        return other > link ? other - link : link - other;
    };
    for (const auto& [mark, held] : partition.rebuiltStates) {
        size_t heldLink = LinkOf(partition, mark);
        if (distance(heldLink) < distance(baseLink)) {
            baseLink = heldLink;
            base = held.get();
        }
    }
    auto state = std::make_shared<PartitionState>(*base);
    Session& session = CurrentSession();
    std::vector<std::pair<PK_ENTITY_t, int>> missing;
    partition.chain[link].versions.ForEachDifference(
        partition.chain[baseLink].versions, [&](PK_ENTITY_t tag, int version, int) {
            if (version == 0)
                state->records.Erase(tag);
            else if (RecordPtr cached = session.recordVersions.Find(tag, version))
                state->records.Set(tag, std::move(cached));
            else
                missing.emplace_back(tag, version);
        });
    if (!missing.empty())
        DecodeMissing(partition, CurrentSession().pmarks.at(pmark).partition, missing, *state);
    return state;
}

}  // namespace

std::shared_ptr<const PartitionState> ReadMarkState(Partition& partition, PK_PMARK_t pmark) {
    size_t link = LinkOf(partition, pmark);
    // The newest mark's state is still held as the base of the next delta: no need to read it.
    if (link + 1 == partition.chain.size() && partition.lastMarked)
        return partition.lastMarked;
    if (!partition.lastMarked)
        Fail(PK_ERROR_delta_failed, pmark);
    auto& rebuilt = partition.rebuiltStates;
    for (auto held = rebuilt.begin(); held != rebuilt.end(); ++held)
        if (held->first == pmark) {
            std::rotate(held, held + 1, rebuilt.end());
            return rebuilt.back().second;
        }
    std::shared_ptr<const PartitionState> state = RebuildMarkState(partition, link, pmark);
    if (rebuilt.size() >= kRebuiltStatesHeld)
        rebuilt.erase(rebuilt.begin());
    rebuilt.emplace_back(pmark, state);
    return state;
}

void DropDeltaCaches() {
    CurrentSession().recordVersions.Clear();
    for (auto& [tag, partition] : CurrentSession().partitions)
        partition.rebuiltStates.clear();
}

void ReleaseMarkDelta(Partition& partition, PK_PMARK_t pmark) {
    size_t link = LinkOf(partition, pmark);
    auto& rebuilt = partition.rebuiltStates;
    rebuilt.erase(std::remove_if(rebuilt.begin(), rebuilt.end(),
                                 [&](const auto& held) { return held.first == pmark; }),
                  rebuilt.end());
    if (link + 1 < partition.chain.size()) {
        MergeIntoNext(partition, link);
    } else {
        partition.chain[link].mark = 0;  // the next mark's delta is written against it
    }
}

void DeleteAllDeltas(Partition& partition) {
    for (const MarkDelta& link : partition.chain)
        Callbacks().delete_fn(link.delta);
    partition.chain.clear();
    partition.lastMarked.reset();
    partition.rebuiltStates.clear();
}

}  // namespace qzmodel
