// Mark deltas through the host's delta callbacks. A mark's delta holds the tags gone and the
// records changed since the partition's previous mark (a version an older delta holds is not
// written again); a goto changes only the records that differ from a state held in memory,
// taking them from the cache of record versions or reading them back from the deltas that
// hold them. A callback's refusal fails the PK call with delta_failed, changing nothing.
//
// What a delta holds is never re-encoded when marks go: each version counts the runs of links
// that use it, a version no link uses is dropped, a delta none of whose versions is used is
// deleted, and one with most of them unused is rewritten with the rest. So deleting the oldest
// mark costs what differs between it and its neighbours, not the model it holds. A new body
// version is not encoded at its mark: it stays pinned in the version cache and is written with
// others when they weigh a quarter of the cache, when every cache is dropped, or never, when
// no mark uses it any more before then (an undone or superseded operation).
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

size_t LinkIndex(const Partition& partition, int version) {
    auto found = std::lower_bound(partition.chain.begin(), partition.chain.end(), version,
                                  [](const MarkDelta& link, int v) { return link.version < v; });
    if (found == partition.chain.end() || found->version != version)
        Fail(PK_ERROR_delta_failed);
    return static_cast<size_t>(found - partition.chain.begin());
}

size_t LinkOf(const Partition& partition, PK_PMARK_t pmark) {
    auto found = partition.linkOfMark.find(pmark);
    if (found == partition.linkOfMark.end())
        Fail(PK_ERROR_bad_pmark, pmark);
    return LinkIndex(partition, found->second);
}

// A body's encoded size, estimated without encoding it.
size_t EstimatedWeight(const Record& record) {
    const BodyData* body = record.As<BodyData>();
    return 1024 + (body ? 256 * body->bindings.size() : 0);
}

PK_PMARK_t NewestMark(const Partition& partition) {
    return partition.chain.empty() ? 0 : partition.chain.back().mark;
}

// Writes the versions of `keys` (held in the cache) into one new delta.
PK_DELTA_t WriteVersions(Partition& partition, const std::vector<uint64_t>& keys,
                         std::vector<size_t>& weights) {
    Session& session = CurrentSession();
    DeltaImage image;
    for (uint64_t key : keys) {
        RecordPtr record = session.recordVersions.Find(TagOfKey(key), VersionOfKey(key));
        if (!record)
            Fail(PK_ERROR_delta_failed, TagOfKey(key));
        Encoder blob(false);
        EncodeRecord(blob, TagOfKey(key), *record, nullptr);
        weights.push_back(blob.bytes().size());
        image.records.push_back({TagOfKey(key), VersionOfKey(key), blob.bytes()});
    }
    PK_DELTA_t delta = WriteDelta(NewestMark(partition), EncodeImage(image));
    partition.deltas[delta] = {static_cast<int>(keys.size()), static_cast<int>(keys.size())};
    return delta;
}

// Writes every version held in memory only, so that the deltas alone describe every mark.
void WriteUnwritten(Partition& partition) {
    std::vector<uint64_t> keys;
    for (uint64_t key : partition.unwritten) {
        auto found = partition.stored.find(key);
        if (found != partition.stored.end() && found->second.delta == 0)
            keys.push_back(key);
    }
    if (!keys.empty()) {
        std::vector<size_t> weights;
        PK_DELTA_t delta = WriteVersions(partition, keys, weights);
        for (size_t i = 0; i < keys.size(); ++i) {
            partition.stored[keys[i]].delta = delta;
            CurrentSession().recordVersions.Unpin(TagOfKey(keys[i]), VersionOfKey(keys[i]),
                                                  weights[i]);
        }
    }
    partition.unwritten.clear();
    partition.unwrittenWeight = 0;
}

// Most versions held in memory only go before they are written (undone or superseded): their
// keys are forgotten once they are most of the list, so the list stays as long as what it holds.
void ForgetReleasedUnwritten(Partition& partition) {
    if (partition.unwritten.size() < 64 || partition.unwritten.size() % 64 != 0)
        return;
    auto released = [&](uint64_t key) {
        auto found = partition.stored.find(key);
        return found == partition.stored.end() || found->second.delta != 0;
    };
    auto& keys = partition.unwritten;
    keys.erase(std::remove_if(keys.begin(), keys.end(), released), keys.end());
}

// Rewrites a delta with only the versions still used in it (those the partition still places
// in it). A refusal leaves it as it was: it still holds every version it is asked for.
void Compact(Partition& partition, PK_DELTA_t delta) {
    try {
        DeltaImage image = ReadImage(delta);
        DeltaImage kept;
        std::vector<uint64_t> keys;
        for (StoredRecord& record : image.records) {
            const uint64_t key = VersionKey(record.tag, record.version);
            auto stored = partition.stored.find(key);
            if (stored == partition.stored.end() || stored->second.delta != delta)
                continue;
            keys.push_back(key);
            kept.records.push_back(std::move(record));
        }
        PK_DELTA_t rewritten = WriteDelta(NewestMark(partition), EncodeImage(kept));
        for (uint64_t key : keys)
            partition.stored[key].delta = rewritten;
        partition.deltas[rewritten] = {static_cast<int>(keys.size()),
                                       static_cast<int>(keys.size())};
        partition.deltas.erase(delta);
        Callbacks().delete_fn(delta);
    } catch (const PkFailure&) {
        // Kept whole: it costs space only.
    }
}

// One link fewer uses the version.
void ReleaseVersion(Partition& partition, uint64_t key, std::vector<PK_DELTA_t>& thinned) {
    auto found = partition.stored.find(key);
    if (found == partition.stored.end() || --found->second.runs > 0)
        return;
    const StoredVersion gone = found->second;
    partition.stored.erase(found);
    CurrentSession().recordVersions.Erase(TagOfKey(key), VersionOfKey(key));
    if (gone.delta == 0) {
        partition.unwrittenWeight -= std::min(partition.unwrittenWeight, gone.weight);
        return;
    }
    auto delta = partition.deltas.find(gone.delta);
    if (delta == partition.deltas.end())
        return;
    if (--delta->second.used == 0) {
        Callbacks().delete_fn(gone.delta);
        partition.deltas.erase(delta);
    } else if (delta->second.used * 2 < delta->second.records && delta->second.records >= 16) {
        thinned.push_back(gone.delta);
    }
}

// Takes link i out of the chain. The runs of versions change only for the tags whose versions
// differ between link i and its neighbours: a run starting at i ends, one starting at i + 1
// may join the run before i.
void RemoveLink(Partition& partition, size_t i) {
    const MarkDelta* before = i > 0 ? &partition.chain[i - 1] : nullptr;
    const MarkDelta& link = partition.chain[i];
    const MarkDelta* after = i + 1 < partition.chain.size() ? &partition.chain[i + 1] : nullptr;
    std::vector<PK_ENTITY_t> tags;
    auto collect = [&](PK_ENTITY_t tag, int, int) {
        tags.push_back(tag);
    };
    static const VersionTable none;
    link.versions.ForEachDifference(after ? after->versions : none, collect);
    if (before)
        link.versions.ForEachDifference(before->versions, collect);
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    auto versionIn = [](const MarkDelta* of, PK_ENTITY_t tag) {
        const int* version = of ? of->versions.Find(tag) : nullptr;
        return version ? *version : 0;
    };
    std::vector<uint64_t> released;
    for (PK_ENTITY_t tag : tags) {
        int a = before ? versionIn(before, tag) : -1, b = versionIn(&link, tag),
            c = versionIn(after, tag);
        if (b != 0 && b != a)
            released.push_back(VersionKey(tag, b));
        if (c != 0 && c != b)
            released.push_back(VersionKey(tag, c));
        if (c != 0 && c != a)
            ++partition.stored[VersionKey(tag, c)].runs;
    }
    partition.chain.erase(partition.chain.begin() + static_cast<long>(i));
    std::vector<PK_DELTA_t> thinned;
    for (uint64_t key : released)
        ReleaseVersion(partition, key, thinned);
    std::sort(thinned.begin(), thinned.end());
    thinned.erase(std::unique(thinned.begin(), thinned.end()), thinned.end());
    for (PK_DELTA_t delta : thinned)
        if (partition.deltas.count(delta))
            Compact(partition, delta);
}

// The records of a new mark that differ from the previous one: those to encode now, and the
// new body versions to keep in memory until they are written.
struct MarkChanges {
    DeltaImage image;
    std::vector<RecordPtr> encoded;
    std::vector<std::pair<PK_ENTITY_t, RecordPtr>> held;
};

MarkChanges ChangesSinceLastMark(const Partition& partition, MarkDelta& link) {
    Session& session = CurrentSession();
    static const PartitionState empty;
    const PartitionState& before = partition.lastMarked ? *partition.lastMarked : empty;
    MarkChanges changes;
    partition.state->records.ForEachDifference(
        before.records, [&](PK_ENTITY_t tag, const RecordPtr& record, const RecordPtr&) {
            if (!record) {
                changes.image.removed.push_back(tag);
                link.versions.Erase(tag);
                return;
            }
            // A version the deltas hold (back after a goto): used again, not written again.
            int version = 0;
            if (session.recordVersions.VersionOf(tag, record, &version) &&
                partition.stored.count(VersionKey(tag, version))) {
                link.versions.Set(tag, version);
                return;
            }
            link.versions.Set(tag, link.version);
            if (record->As<BodyData>()) {
                changes.held.emplace_back(tag, record);
                return;
            }
            Encoder blob(false);
            EncodeRecord(blob, tag, *record, nullptr);
            changes.image.records.push_back({tag, link.version, blob.bytes()});
            changes.encoded.push_back(record);
        });
    return changes;
}

// Every version that starts a run at the newest link counts it.
void CountNewRuns(Partition& partition) {
    static const VersionTable none;
    const MarkDelta& link = partition.chain.back();
    const VersionTable& previous =
        partition.chain.size() >= 2 ? partition.chain[partition.chain.size() - 2].versions : none;
    link.versions.ForEachDifference(previous, [&](PK_ENTITY_t tag, int version, int) {
        if (version != 0)
            ++partition.stored[VersionKey(tag, version)].runs;
    });
}

}  // namespace

void WriteMarkDelta(PK_PMARK_t pmark, Partition& partition) {
    // Nothing changed since a deleted newest mark: its link describes this mark exactly.
    if (!partition.chain.empty() && partition.chain.back().mark == 0 &&
        partition.state == partition.lastMarked) {
        partition.chain.back().mark = pmark;
        partition.linkOfMark[pmark] = partition.chain.back().version;
        return;
    }
    Session& session = CurrentSession();
    if (partition.unwrittenWeight > session.recordVersions.Capacity() / 4)
        WriteUnwritten(partition);
    MarkDelta link;
    link.mark = pmark;
    link.version = session.deltaVersion + 1;
    // Only the records that differ from the previous mark are visited (shared chunks are
    // skipped); the versions start as the previous mark's.
    if (!partition.chain.empty())
        link.versions = partition.chain.back().versions;
    MarkChanges changes = ChangesSinceLastMark(partition, link);
    PK_DELTA_t delta = 0;
    if (!changes.image.records.empty())
        delta = WriteDelta(pmark, EncodeImage(changes.image));
    // Nothing can fail from here on.
    session.deltaVersion = link.version;
    if (delta != 0)
        partition.deltas[delta] = {static_cast<int>(changes.encoded.size()),
                                   static_cast<int>(changes.encoded.size())};
    for (size_t i = 0; i < changes.encoded.size(); ++i) {
        const StoredRecord& written = changes.image.records[i];
        partition.stored[VersionKey(written.tag, link.version)].delta = delta;
        session.recordVersions.Put(written.tag, link.version, changes.encoded[i],
                                   written.blob.size());
    }
    for (auto& [tag, record] : changes.held) {
        const uint64_t key = VersionKey(tag, link.version);
        StoredVersion& stored = partition.stored[key];
        stored.weight = EstimatedWeight(*record);
        partition.unwritten.push_back(key);
        partition.unwrittenWeight += stored.weight;
        session.recordVersions.PutPinned(tag, link.version, std::move(record));
    }
    ForgetReleasedUnwritten(partition);
    partition.linkOfMark[pmark] = link.version;
    partition.chain.push_back(std::move(link));
    CountNewRuns(partition);
    partition.lastMarked = partition.state;
    // The link of a deleted newest mark waited for this one: it goes now.
    while (partition.chain.size() >= 2 && partition.chain[partition.chain.size() - 2].mark == 0)
        RemoveLink(partition, partition.chain.size() - 2);
}

namespace {

constexpr size_t kRebuiltStatesHeld = 4;

// Reads the missing record versions back from the deltas that hold them and puts them into
// `state` (which holds every other record of the target already) and into the cache.
void DecodeMissing(const Partition& partition, PK_PARTITION_t owner,
                   const std::vector<std::pair<PK_ENTITY_t, int>>& missing, PartitionState& state) {
    std::map<PK_DELTA_t, std::map<PK_ENTITY_t, int>> byDelta;
    for (const auto& [tag, version] : missing) {
        auto stored = partition.stored.find(VersionKey(tag, version));
        if (stored == partition.stored.end() || stored->second.delta == 0)
            Fail(PK_ERROR_delta_failed, tag);
        byDelta[stored->second.delta].emplace(tag, version);
    }
    std::vector<DecodedRecord> decoded;
    std::vector<std::pair<int, size_t>> versionAndWeight;
    for (auto& [delta, wanted] : byDelta) {
        DeltaImage image = ReadImage(delta);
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
    for (auto& [tag, partition] : CurrentSession().partitions)
        WriteUnwritten(partition);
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
    partition.linkOfMark.erase(pmark);
    if (link + 1 < partition.chain.size())
        RemoveLink(partition, link);
    else
        partition.chain[link].mark = 0;  // the next mark's delta is written against it
}

void DeleteAllDeltas(Partition& partition) {
    for (const auto& [delta, content] : partition.deltas)
        Callbacks().delete_fn(delta);
    for (uint64_t key : partition.unwritten)
        CurrentSession().recordVersions.Erase(TagOfKey(key), VersionOfKey(key));
    partition.deltas.clear();
    partition.stored.clear();
    partition.unwritten.clear();
    partition.unwrittenWeight = 0;
    partition.chain.clear();
    partition.linkOfMark.clear();
    partition.lastMarked.reset();
    partition.rebuiltStates.clear();
}

}  // namespace qzmodel
