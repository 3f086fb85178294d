// Mark deltas through the host's delta callbacks. A mark's delta holds the tags alive at the
// mark and the records that changed since the partition's previous mark; a goto reads back
// along the chain. A callback's refusal fails the PK call with delta_failed, changing nothing.
#include "EntityTable.h"
#include "RecordCodec.h"
#include "SessionState.h"

#include <algorithm>
#include <set>

namespace qzmodel {

namespace {

constexpr int kChunk = 1 << 16;

const PK_DELTA_frustrum_t& Callbacks() { return CurrentSession().deltaCallbacks; }

void Check(PK_ERROR_code_t code) {
  if (code != 0) Fail(PK_ERROR_delta_failed);
}

// A delta as stored: the tags alive at the mark, then each changed record as its own encoded
// blob, so that merging and skipping need no decoding.
struct DeltaImage {
  std::vector<PK_ENTITY_t> alive;
  std::vector<std::pair<PK_ENTITY_t, std::string>> records;
};

PK_DELTA_t WriteDelta(PK_PMARK_t pmark, const std::string& bytes) {
  PK_DELTA_t delta = 0;
  Check(Callbacks().open_for_write_fn(pmark, &delta));
  try {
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
    for (int i = 0; i < 8; ++i) n |= static_cast<unsigned long long>(static_cast<unsigned char>(size[i])) << (8 * i);
    if (n > (1ull << 40)) Fail(PK_ERROR_delta_failed);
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

// The stored form: the byte count first, so the reader knows how much to ask for.
std::string Framed(const std::string& body) {
  std::string framed;
  unsigned long long n = body.size();
  for (int i = 0; i < 8; ++i) framed += char((n >> (8 * i)) & 0xff);
  return framed + body;
}

std::string EncodeImage(const DeltaImage& image) {
  Encoder out(false);
  out.Int(static_cast<long long>(image.alive.size()));
  for (PK_ENTITY_t tag : image.alive) out.Int(tag);
  out.Int(static_cast<long long>(image.records.size()));
  for (const auto& [tag, blob] : image.records) {
    out.Int(tag);
    out.Bytes(blob);
  }
  return Framed(out.bytes());
}

DeltaImage ReadImage(PK_DELTA_t delta) {
  std::string bytes = ReadDelta(delta);
  Decoder in(bytes, false);
  DeltaImage image;
  try {
    long long alive = in.Int();
    if (alive < 0) Fail(PK_ERROR_corrupt_file);
    for (long long i = 0; i < alive; ++i) image.alive.push_back(in.Int32());
    long long n = in.Int();
    if (n < 0) Fail(PK_ERROR_corrupt_file);
    for (long long i = 0; i < n; ++i) {
      PK_ENTITY_t tag = in.Int32();
      image.records.emplace_back(tag, in.Bytes());
    }
  } catch (const PkFailure&) {
    Fail(PK_ERROR_delta_failed);
  }
  return image;
}

size_t LinkOf(const Partition& partition, PK_PMARK_t pmark) {
  for (size_t i = 0; i < partition.chain.size(); ++i)
    if (partition.chain[i].mark == pmark) return i;
  Fail(PK_ERROR_bad_pmark, pmark);
}

// Folds link i into link i + 1: the records of i still alive at i + 1 and not rewritten there.
void MergeIntoNext(Partition& partition, size_t i) {
  MarkDelta& next = partition.chain[i + 1];
  DeltaImage older = ReadImage(partition.chain[i].delta);
  DeltaImage newer = ReadImage(next.delta);
  std::set<PK_ENTITY_t> alive(newer.alive.begin(), newer.alive.end()), present;
  for (const auto& record : newer.records) present.insert(record.first);
  for (auto& record : older.records)
    if (alive.count(record.first) && present.insert(record.first).second) newer.records.push_back(std::move(record));
  PK_DELTA_t merged = WriteDelta(next.mark, EncodeImage(newer));
  Callbacks().delete_fn(next.delta);
  Callbacks().delete_fn(partition.chain[i].delta);
  next.delta = merged;
  partition.chain.erase(partition.chain.begin() + static_cast<long>(i));
}

}  // namespace

void WriteMarkDelta(PK_PMARK_t pmark, Partition& partition) {
  // Nothing changed since a deleted newest mark: its delta describes this mark exactly.
  if (!partition.chain.empty() && partition.chain.back().mark == 0 && partition.state == partition.lastMarked) {
    partition.chain.back().mark = pmark;
    return;
  }
  const PartitionState& now = *partition.state;
  static const PartitionState empty;
  const PartitionState& before = partition.lastMarked ? *partition.lastMarked : empty;
  auto find = [&](PK_ENTITY_t tag) -> const Record* {
    const RecordPtr* found = now.records.Find(tag);
    return found ? found->get() : nullptr;
  };
  DeltaImage image;
  now.records.ForEach([&](PK_ENTITY_t tag, const RecordPtr& record) {
    image.alive.push_back(tag);
    const RecordPtr* old = before.records.Find(tag);
    if (old && *old == record) return;
    Encoder blob(false);
    EncodeRecord(blob, tag, *record, find);
    image.records.emplace_back(tag, blob.bytes());
  });
  PK_DELTA_t delta = WriteDelta(pmark, EncodeImage(image));
  partition.chain.push_back({pmark, delta});
  partition.lastMarked = partition.state;
  // Links of deleted marks waiting for a successor hand their records on now.
  while (partition.chain.size() >= 2 && partition.chain[partition.chain.size() - 2].mark == 0)
    MergeIntoNext(partition, partition.chain.size() - 2);
}

std::shared_ptr<const PartitionState> ReadMarkState(const Partition& partition, PK_PMARK_t pmark) {
  size_t link = LinkOf(partition, pmark);
  // The newest mark's state is still held as the base of the next delta: no need to read it.
  if (link + 1 == partition.chain.size() && partition.lastMarked) return partition.lastMarked;
  DeltaImage target = ReadImage(partition.chain[link].delta);
  std::set<PK_ENTITY_t> needed(target.alive.begin(), target.alive.end());
  std::vector<DecodedRecord> found;
  auto take = [&](std::vector<std::pair<PK_ENTITY_t, std::string>>& records) {
    for (auto& [tag, blob] : records)
      if (needed.erase(tag)) {
        Decoder in(blob, false);
        try {
          found.push_back(DecodeRecord(in));
        } catch (const PkFailure&) {
          Fail(PK_ERROR_delta_failed, tag);
        }
      }
  };
  take(target.records);
  for (size_t i = link; i-- > 0 && !needed.empty();) {
    DeltaImage older = ReadImage(partition.chain[i].delta);
    take(older.records);
  }
  if (!needed.empty()) Fail(PK_ERROR_delta_failed, *needed.begin());
  auto state = std::make_shared<PartitionState>();
  PK_PARTITION_t owner = CurrentSession().pmarks.at(pmark).partition;
  for (auto& [tag, record] : ResolveRecords(std::move(found), nullptr, nullptr)) {
    record.partition = owner;
    state->records.Set(tag, std::make_shared<const Record>(std::move(record)));
  }
  return state;
}

void ReleaseMarkDelta(Partition& partition, PK_PMARK_t pmark) {
  size_t link = LinkOf(partition, pmark);
  if (link + 1 < partition.chain.size()) {
    MergeIntoNext(partition, link);
  } else {
    partition.chain[link].mark = 0;  // the next mark's delta is written against it
  }
}

void DeleteAllDeltas(Partition& partition) {
  for (const MarkDelta& link : partition.chain) Callbacks().delete_fn(link.delta);
  partition.chain.clear();
  partition.lastMarked.reset();
}

}  // namespace qzmodel
